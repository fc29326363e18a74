/*
 * Reads an SVG file into numbered frames and named children that can each be drawn alone. fromText
 * checks the frame groups, lets Collector record the elements with ids in each frame, then moves
 * those elements out of their frames to the end of the tree, wrapped in copies of their ancestors.
 * The rearranged text goes to librsvg, and from then on inkOf and paintLayer address a frame or a
 * part by its layer id. The recorded placements and the layer ids must therefore describe the same
 * tree that the renderer was given.
 */
#include "runtime/art/SvgDocument.hpp"

#include <librsvg/rsvg.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string_view>

#include "runtime/art/ArtError.hpp"
#include "runtime/art/SvgClip.hpp"
#include "runtime/art/SvgSyntax.hpp"

namespace rt::detail {

namespace {

// Binary mode hands the parser the bytes as they are on disk, so the offsets in its error messages
// match the file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ArtError(path + ": cannot be read");
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

// Elements that hold no drawing of their own place: what they contain is
// never a named child.
bool isUnrendered(std::string_view name) {
    // walk skips these elements with all they contain, while countIds still counts the ids inside
    // them, since those can clash with a part's id.
    static const std::set<std::string_view> kNames = {
        "defs",  "clipPath", "mask",  "pattern", "marker", "symbol", "linearGradient", "radialGradient",
        "filter", "style",   "title", "desc",    "metadata", "script"};
    return kNames.count(name) > 0;
}

// Top-level elements that may stand beside the frames.
bool isAllowedBesideFrames(std::string_view name) {
    return name == "defs" || name == "style" || name == "title" || name == "desc" || name == "metadata" ||
           name.find(':') != std::string_view::npos;  // editor data in its own namespace
}

// The frame number of a top-level group: "f1" → 1; 0 when it is no frame.
int frameNumber(const pugi::xml_node& node) {
    if (std::string_view(node.name()) != "g") return 0;
    std::string_view id = node.attribute("id").value();
    // Refusing a leading zero leaves one spelling per number, so "f01" is no frame. At most six
    // digits follow the "f", which keeps n at 999999 or less and the int from overflowing.
    if (id.size() < 2 || id[0] != 'f' || id[1] == '0' || id.size() > 7) return 0;
    int n = 0;
    for (char c : id.substr(1)) {
        if (c < '0' || c > '9') return 0;
        // For "f12" n goes from 0 to 1 to 12.
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string describe(const pugi::xml_node& node) {
    std::string id = node.attribute("id").value();
    return id.empty() ? "<" + std::string(node.name()) + ">" : "element \"" + id + "\"";
}

// A named element waiting to be moved out of its frame. The move happens after all frames are
// walked, so that the tree does not change under the walk.
struct Pending {
    pugi::xml_node node;
    std::vector<pugi::xml_node> ancestors;  // from the frame group down to the parent
    int frame;
    int part;
};

struct Collector {
    const std::string& file;
    SvgFrameInfo& info;
    int frameIndex;
    std::vector<Pending>& pending;

    // Goes depth first and records an element before its contents, so an enclosing named child has
    // a lower index, and an earlier place in pending, than those inside it. ctm is the transform
    // from node's coordinates to the clip's, and parentPart the nearest enclosing named child, or
    // -1 for none.
    void walk(const pugi::xml_node& node, const Matrix& ctm, int parentPart, std::vector<pugi::xml_node>& ancestors) {
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element || isUnrendered(c.name())) continue;
            Matrix m = ctm;
            if (pugi::xml_attribute t = c.attribute("transform")) {
                auto parsed = svg::parseTransform(t.value());
                if (!parsed)
                    throw ArtError(file + ": frame " + info.layerId + ": " + describe(c) + " has a transform that is not valid: \"" +
                                   t.value() + "\"");
                // Transforms add up from the frame group down: a frame moved by 10, a group by 5
                // and a child by 1 along x place the child at x = 16.
                m = ctm * *parsed;
            }
            int here = parentPart;
            std::string id = c.attribute("id").value();
            if (!id.empty()) {
                // Starts at 1 because entry 0 is the frame group, known to be a <g>. An id on a
                // <tspan> ends here with an error, as its ancestors include <text>.
                for (size_t i = 1; i < ancestors.size(); ++i) {
                    std::string_view an = ancestors[i].name();
                    if (an != "g" && an != "a")
                        throw ArtError(file + ": frame " + info.layerId + ": named child \"" + id + "\" lies inside <" +
                                       std::string(an) + ">; named children may sit only in <g> groups");
                }
                if (info.byName.count(id))
                    throw ArtError(file + ": frame " + info.layerId + " holds two elements with the id \"" + id + "\"");
                here = static_cast<int>(info.parts.size());
                info.parts.push_back(SvgPartInfo{id, id, m, parentPart, {}});
                info.byName[id] = here;
                if (parentPart < 0)
                    info.topParts.push_back(here);
                else
                    info.parts[static_cast<size_t>(parentPart)].children.push_back(here);
                // Takes a copy of ancestors, because the walk goes on pushing to and popping from
                // the shared vector.
                pending.push_back({c, ancestors, frameIndex, here});
            }
            ancestors.push_back(c);
            // An element without an id passes its parent's part index on, so unnamed groups do not
            // show up in the tree of parts.
            walk(c, m, here, ancestors);
            ancestors.pop_back();
        }
    }
};

void countIds(const pugi::xml_node& node, std::map<std::string, int>& counts) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (const char* id = c.attribute("id").value(); *id) ++counts[id];
        countIds(c, counts);
    }
}

Rect readViewBox(const std::string& file, const pugi::xml_node& root) {
    if (pugi::xml_attribute vb = root.attribute("viewBox")) {
        auto n = svg::parseNumberList(vb.value());
        // Written as a negated comparison so that a width or height that is not a number is
        // refused too.
        if (!n || n->size() != 4 || !((*n)[2] > 0) || !((*n)[3] > 0))
            throw ArtError(file + ": the viewBox \"" + vb.value() + "\" is not four numbers with a positive width and height");
        return {(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
    }
    auto w = svg::parseLength(root.attribute("width").value());
    auto h = svg::parseLength(root.attribute("height").value());
    if (!w || !h || !(*w > 0) || !(*h > 0))
        throw ArtError(file + ": the <svg> element needs a viewBox, or a width and height in user units");
    return {0, 0, *w, *h};
}

}  // namespace

std::shared_ptr<SvgDocument> SvgDocument::parse(const std::string& path) { return fromText(readFile(path), path); }

std::shared_ptr<SvgDocument> SvgDocument::fromText(const std::string& bytes, const std::string& path) {
    pugi::xml_document xml;
    // parse_ws_pcdata keeps text nodes made of blanks alone. The tree is written out again for the
    // renderer, and without them the spaces between pieces of text would be lost.
    pugi::xml_parse_result parsed =
        xml.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    if (!parsed)
        throw ArtError(path + ": not well-formed XML (" + parsed.description() + " at byte " +
                       std::to_string(parsed.offset) + ")");
    pugi::xml_node root = xml.document_element();
    if (std::string_view(root.name()) != "svg")
        throw ArtError(path + ": the root element is <" + std::string(root.name()) + ">, not <svg>");

    std::shared_ptr<SvgDocument> doc(new SvgDocument(path));
    doc->viewBox_ = readViewBox(path, root);
    doc->hasText_ = root.find_node([](const pugi::xml_node& n) { return std::string_view(n.name()) == "text"; });

    // Sorted by number, so the groups may stand in any order in the file.
    std::map<int, pugi::xml_node> frameNodes;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (int k = frameNumber(c)) {
            if (!frameNodes.emplace(k, c).second) throw ArtError(path + ": there are two frame groups f" + std::to_string(k));
        } else if (!isAllowedBesideFrames(c.name())) {
            throw ArtError(path + ": " + describe(c) +
                           " stands outside the frame groups and would never be drawn; put it inside <g id=\"f1\">");
        }
    }
    if (frameNodes.empty()) throw ArtError(path + ": has no frame group <g id=\"f1\">");
    // The highest number is the frame count, and every number below it must exist: f1, f2 and f4
    // give a count of 4 and an error for f3.
    const int count = frameNodes.rbegin()->first;
    for (int k = 1; k <= count; ++k)
        if (!frameNodes.count(k))
            throw ArtError(path + ": has frame groups up to f" + std::to_string(count) + " but no f" + std::to_string(k));

    std::map<std::string, int> idCounts;
    countIds(root, idCounts);
    // Layers are looked up by id, so a frame's id has to be unique in the whole file, even against
    // a child of another frame.
    for (const auto& [k, node] : frameNodes)
        if (idCounts[node.attribute("id").value()] > 1)
            throw ArtError(path + ": the id \"f" + std::to_string(k) + "\" names a frame and cannot be used again");

    std::vector<Pending> pending;
    // Sized once before the loop, since Collector holds a reference to an element while it fills
    // it.
    doc->frames_.resize(static_cast<size_t>(count));
    for (const auto& [k, node] : frameNodes) {
        SvgFrameInfo& info = doc->frames_[static_cast<size_t>(k - 1)];
        info.layerId = node.attribute("id").value();
        Matrix frameMatrix;
        if (pugi::xml_attribute t = node.attribute("transform")) {
            auto m = svg::parseTransform(t.value());
            if (!m) throw ArtError(path + ": frame " + info.layerId + " has a transform that is not valid: \"" + t.value() + "\"");
            frameMatrix = *m;
        }
        std::vector<pugi::xml_node> ancestors{node};
        Collector{path, info, k, pending}.walk(node, frameMatrix, -1, ancestors);
    }

    // Deepest first: a named child leaves its enclosing named child before that one moves.
    int renamed = 0;
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        pugi::xml_node holder = root;
        // Rebuilds the chain of groups around the element, so that it keeps inherited style and
        // transforms when drawn alone. A path "hand" in a group "body" in f1 ends up at the root
        // inside two <g> copies. The copies drop their ids, which would otherwise occur twice.
        for (const pugi::xml_node& a : it->ancestors) {
            pugi::xml_node copy = holder.append_child(a.name());
            for (pugi::xml_attribute attr : a.attributes())
                if (std::string_view(attr.name()) != "id") copy.append_copy(attr);
            holder = copy;
        }
        // A move and not a copy: the element must vanish from its frame's layer, or it would be
        // drawn there as well as by its own view.
        holder.append_move(it->node);
        SvgPartInfo& part = doc->frames_[static_cast<size_t>(it->frame - 1)].parts[static_cast<size_t>(it->part)];
        // With "hand" in both f1 and f2 the count is 2, and both are renamed: the one in f2 gets
        // number 1, as the loop runs backwards, and the one in f1 number 2. Only the layer id
        // changes; byName and part.name keep "hand" for callers.
        if (idCounts[part.name] > 1) {
            // The same name in several frames (or beside a definition): give the renderer a unique id.
            std::string fresh;
            do fresh = "zandrel-part-" + std::to_string(++renamed);
            while (idCounts.count(fresh));
            it->node.attribute("id").set_value(fresh.c_str());
            part.layerId = fresh;
        }
    }

    std::ostringstream out;
    // format_raw adds no indentation, which could show up as extra blanks inside text.
    xml.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    const std::string rearranged = out.str();

    // The stream reads straight from rearranged without copying or owning it, so the string must
    // outlive the stream. The load below is synchronous and is done with it in time.
    GInputStream* stream = g_memory_input_stream_new_from_data(rearranged.data(), static_cast<gssize>(rearranged.size()), nullptr);
    // The base file lets librsvg resolve relative references, such as linked images, against the
    // place of the original file.
    GFile* base = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    doc->handle_ = rsvg_handle_new_from_stream_sync(stream, base, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
    g_object_unref(stream);
    g_object_unref(base);
    if (!doc->handle_) {
        std::string message = error && error->message ? error->message : "no reason given";
        g_clear_error(&error);
        while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back()))) message.pop_back();
        throw ArtError(path + ": librsvg refused it: " + message);
    }
    // At 96 dots per inch one inch is 96 user units, the CSS ratio.
    rsvg_handle_set_dpi(doc->handle_, 96);
    for (const SvgFrameInfo& f : doc->frames_)
        if (!rsvg_handle_has_sub(doc->handle_, ("#" + f.layerId).c_str()))
            throw ArtError(path + ": librsvg cannot find the frame group " + f.layerId);
    return doc;
}

SvgDocument::~SvgDocument() {
    // The handle is still null when fromText throws before the renderer has loaded the text.
    if (handle_) g_object_unref(handle_);
}

std::shared_ptr<Clip> SvgDocument::instantiate() const {
    return std::make_shared<SvgClip>(std::static_pointer_cast<const SvgDocument>(shared_from_this()));
}

bool SvgDocument::hasChildNamed(const std::string& name) const {
    for (const SvgFrameInfo& f : frames_)
        if (f.byName.count(name)) return true;
    return false;
}

// partInk leaves out nested named children, which have moved to layers of their own, so their ink
// is joined in here, level by level.
Rect SvgDocument::partTreeInk(int k, int part) const {
    Rect r = partInk(k, part);
    for (int c : frame(k).parts.at(static_cast<size_t>(part)).children) r = r.united(partTreeInk(k, c));
    return r;
}

// The renderer is given a viewport at (0, 0) the size of the viewBox, so one
// user unit is one unit of the target, shifted by the viewBox's corner. (Its
// bounds of elements with opacity ignore the viewport's position, so the
// viewport must start at the origin for all bounds to agree.)
Rect SvgDocument::inkOf(const std::string& layerId) const {
    // The layer id is enough as a key, because fromText has made the ids of frames and parts
    // unique across the document.
    auto cached = ink_.find(layerId);
    if (cached != ink_.end()) return cached->second;
    RsvgRectangle viewport{0, 0, viewBox_.width, viewBox_.height};
    RsvgRectangle ink{}, logical{};
    GError* error = nullptr;
    Rect r;
    if (rsvg_handle_get_geometry_for_layer(handle_, ("#" + layerId).c_str(), &viewport, &ink, &logical, &error)) {
        // Shifts back by the viewBox's corner: with a viewBox of -50 -50 100 100, ink found at
        // (10, 20) becomes (-40, -30). Ink without width or height leaves r empty.
        if (ink.width > 0 && ink.height > 0) r = {ink.x + viewBox_.x, ink.y + viewBox_.y, ink.width, ink.height};
    } else {
        std::fprintf(stderr, "%s: no bounds for %s: %s\n", file().c_str(), layerId.c_str(),
                     error && error->message ? error->message : "no reason given");
        g_clear_error(&error);
    }
    // A failed measurement is kept too, as an empty rectangle, so its message is printed once per
    // layer and not at each call.
    ink_.emplace(layerId, r);
    return r;
}

void SvgDocument::paintLayer(cairo_t* cr, const std::string& layerId) const {
    cairo_save(cr);
    // The same shift as in inkOf, so that what is painted falls inside the bounds reported there.
    cairo_translate(cr, viewBox_.x, viewBox_.y);
    RsvgRectangle viewport{0, 0, viewBox_.width, viewBox_.height};
    GError* error = nullptr;
    // A failure is reported but not thrown, so drawing goes on and cairo_restore below still
    // balances the save.
    if (!rsvg_handle_render_layer(handle_, cr, ("#" + layerId).c_str(), &viewport, &error)) {
        std::fprintf(stderr, "%s: cannot draw %s: %s\n", file().c_str(), layerId.c_str(),
                     error && error->message ? error->message : "no reason given");
        g_clear_error(&error);
    }
    cairo_restore(cr);
}

}  // namespace rt::detail
