#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace rt {

class Clip;

namespace detail {

// A parsed art file, shared read-only by every clip made from it.
class ArtDocument : public std::enable_shared_from_this<ArtDocument> {
public:
    explicit ArtDocument(std::string file);
    virtual ~ArtDocument() = default;
    ArtDocument(const ArtDocument&) = delete;
    ArtDocument& operator=(const ArtDocument&) = delete;

    const std::string& file() const { return file_; }
    // Unique to this document in the process, never reused (unlike its address).
    uint64_t serial() const { return serial_; }
    virtual int frameCount() const = 0;
    // A new clip over this document, stopped on frame 1.
    virtual std::shared_ptr<Clip> instantiate() const = 0;
    // The named children a frame can hold (for checking references to them).
    virtual bool hasChildNamed(const std::string& name) const = 0;
    // The document of a child clip named so, when the child is a clip of its own.
    virtual std::shared_ptr<const ArtDocument> childDocument(const std::string&) const { return nullptr; }

private:
    std::string file_;
    uint64_t serial_;
};

using ArtDocumentPtr = std::shared_ptr<const ArtDocument>;

// The parsed document of an art file, loaded once and kept. Throws ArtError.
ArtDocumentPtr loadArtDocument(const std::string& path);
// The file of the art called `name`: beside the file `nearFile` first (when
// given), then among the game's assets. Throws ArtError when there is none.
std::string findArtFile(const std::string& name, const std::string& nearFile);

}  // namespace detail
}  // namespace rt
