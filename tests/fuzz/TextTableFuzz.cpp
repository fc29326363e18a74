// Any bytes as the text table: the reader either refuses them with
// LocalizationError or gives a table in which every id it lists is found and
// translates.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "quorvengine/Localization.hpp"
#include "runtime/store/KeyValueStore.hpp"

using zandrel::Localization;

namespace {

rt::KeyValueStore& store() {
    static rt::KeyValueStore s((std::filesystem::temp_directory_path() /
                                ("zandrel-fuzz-text-table-" + std::to_string(::getpid()) + ".sqlite"))
                                   .string());
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (Localization::setStore(&store()), true);
    (void)ready;
    const std::string xml(reinterpret_cast<const char*>(data), size);
    try {
        Localization::loadFromString(xml, "fuzzed table");
    } catch (const zandrel::LocalizationError&) {
        return 0;
    }
    for (const std::string& id : Localization::ids()) {
        if (!Localization::hasId(id)) std::abort();
        (void)Localization::getTranslation(id);
    }
    return 0;
}
