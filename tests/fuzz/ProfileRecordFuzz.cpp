// A downloaded or stored profile as the profile reads it: any text either
// fails with ProfileError or gives a record, and a record that was taken
// writes a text that reads back as the same record, in every form.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "player/ProfileRecord.hpp"

using zandrel::ProfileCatalogue;
using zandrel::ProfileError;
using zandrel::ProfileRecord;

namespace {

ProfileCatalogue catalogue() {
    ProfileCatalogue c;
    c.isSound = [](int id) { return id >= -11 && id <= 93; };
    c.instrumentType = [](int id) { return id >= 0 && id < 60 ? id / 10 : -1; };
    c.itemCategory = [](int id) { return id >= 0 && id < 16 ? (id < 5 ? 0 : id < 8 ? 1 : 2) : -1; };
    c.isAchievement = [](int id) { return id >= 1 && id <= 15; };
    return c;
}

void roundTrip(const ProfileRecord& record, const ProfileCatalogue& c) {
    if (!(ProfileRecord::fromText(record.toText(), c) == record)) std::abort();
    if (!(ProfileRecord::fromLocalForm(record.toLocalForm(), c) == record)) std::abort();
    if (!(ProfileRecord::fromServerForm(record.toServerForm(), c) == record)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ProfileCatalogue c = catalogue();
    std::string input(reinterpret_cast<const char*>(data), size);
    for (int form = 0; form < 3; ++form) {
        try {
            ProfileRecord record = form == 0   ? ProfileRecord::fromText(input, c)
                                   : form == 1 ? ProfileRecord::fromServerForm(input, c)
                                               : ProfileRecord::fromLocalForm(input, c);
            roundTrip(record, c);
        } catch (const ProfileError&) {
        }
    }
    return 0;
}
