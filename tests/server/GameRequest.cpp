/*
 * Reads a form into a request in two steps: the envelope is parsed as JSON to learn the method and
 * the signature, then the data's own text is cut out of the envelope unchanged. The signature
 * belongs to that exact text, and dumping the parsed object again could change its spacing or
 * escapes.
 */
#include "GameRequest.hpp"

namespace zandrel::testserver {

namespace {

using json = nlohmann::ordered_json;

// A repeated key counts as missing, so there is no choice between two values. The pointer is into
// `form`.
const std::string* one(const FormBody::Form& form, const char* key) {
    if (form.count(key) != 1) return nullptr;
    return &form.find(key)->second;
}

std::optional<std::string> textField(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

std::optional<GameRequest> GameRequest::read(const FormBody::Form& form) {
    const std::string* userName = one(form, "username");
    const std::string* text = one(form, "request");
    // The request's own text is checked by the JSON reader; the name is not.
    if (!userName || !text || !FormBody::isUtf8(*userName)) return std::nullopt;
    // Parsing without exceptions: bad text gives a discarded value, which is not an object.
    const json request = json::parse(*text, nullptr, false);
    if (!request.is_object()) return std::nullopt;
    auto method = request.find("method");
    auto params = request.find("params");
    if (method == request.end() || !method->is_string() || params == request.end() || !params->is_object())
        return std::nullopt;

    GameRequest out;
    out.userName = *userName;
    out.method = method->get<std::string>();
    if (out.method == "login") {
        out.loginName = textField(*params, "username");
        out.password = textField(*params, "password");
        return out;
    }

    auto signature = textField(*params, "enc_data");
    auto data = params->find("data");
    if (!signature || data == params->end() || !data->is_object()) return std::nullopt;
    // The text around the data is built anew and must match byte for byte, so an envelope with
    // extra spaces or other key order is refused.
    const std::string prefix = "{\"method\":" + json(out.method).dump() + ",\"params\":{\"data\":";
    const std::string suffix = ",\"enc_data\":" + json(*signature).dump() + "}}";
    // The size check keeps prefix and suffix from overlapping, and the length below from wrapping.
    if (text->size() < prefix.size() + suffix.size() || text->compare(0, prefix.size(), prefix) != 0 ||
        text->compare(text->size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    out.payload = text->substr(prefix.size(), text->size() - prefix.size() - suffix.size());
    // Keys around the data ({"data":{…},"x":1,"enc_data":…}) would stand in the signed text.
    out.data = json::parse(out.payload, nullptr, false);
    if (!out.data.is_object()) return std::nullopt;
    out.signature = *signature;
    return out;
}

}  // namespace zandrel::testserver
