#include "runtime/net/HttpClient.hpp"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <unordered_map>

namespace rt {

namespace {

struct X509Free {
    void operator()(X509* cert) const { X509_free(cert); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

// The certificates of a PEM bundle, read as the client trusts them; empty
// when the file cannot be read or holds none.
std::vector<X509Ptr> readBundle(const std::string& path) {
    std::vector<X509Ptr> certs;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return certs;
    while (X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr)) certs.emplace_back(cert);
    std::fclose(file);
    ERR_clear_error();  // the end of the file reads as an error
    return certs;
}

// Whether libcurl's default CA directory holds hashed certificate links.
// Looked up there, a connection reads only the certificates it needs;
// the bundle file would be parsed whole for every new connection.
bool hasHashedCaDir() {
    CURL* probe = curl_easy_init();
    if (!probe) return false;
    char* path = nullptr;
    curl_easy_getinfo(probe, CURLINFO_CAPATH, &path);
    std::string dir = path ? path : "";
    curl_easy_cleanup(probe);
    if (dir.empty()) return false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= 10 && name[8] == '.' &&
            name.find_first_not_of("0123456789abcdef") == 8)
            return true;
    }
    return false;
}

bool isHttps(const std::string& url) {
    static const char prefix[] = "https://";
    if (url.size() <= sizeof prefix - 1) return false;
    for (std::size_t i = 0; i < sizeof prefix - 1; ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

struct HttpClient::Impl {
    struct Transfer {
        TransferId id = 0;
        CURL* easy = nullptr;
        Callback onDone;
        std::string body;  // the request body; libcurl reads it in place
        std::string reply;
        bool tooLarge = false;
        std::size_t maxReply = 0;
        char errorText[CURL_ERROR_SIZE] = {};
    };

    CURLM* multi = nullptr;
    CURLSH* share = nullptr;  // TLS sessions and resolved names, kept across transfers
    curl_slist* headers = nullptr;
    std::vector<X509Ptr> extraCerts;
    bool caDirOnly = false;
    std::unordered_map<TransferId, std::unique_ptr<Transfer>> transfers;
    struct Failure {
        TransferId id;
        Callback onDone;
        HttpResponse response;
    };
    std::vector<Failure> failures;  // requests that never started
    TransferId nextId = 1;

    static size_t write(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (t->reply.size() + n > t->maxReply) {
            t->tooLarge = true;
            return 0;  // ends the transfer with a write error
        }
        t->reply.append(data, n);
        return n;
    }

    // Adds the extra CA certificates to the store libcurl has just set up
    // from the system's certificates.
    static CURLcode sslContext(CURL*, void* sslCtx, void* user) {
        auto* self = static_cast<Impl*>(user);
        X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx));
        for (const auto& cert : self->extraCerts) X509_STORE_add_cert(store, cert.get());
        ERR_clear_error();  // a certificate already in the store is not an error
        return CURLE_OK;
    }
};

HttpClient::HttpClient(HttpClientOptions options) : options_(std::move(options)), impl_(std::make_unique<Impl>()) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    impl_->multi = curl_multi_init();
    if (impl_->multi) curl_multi_setopt(impl_->multi, CURLMOPT_MAX_HOST_CONNECTIONS, options_.maxConnectionsPerHost);
    // One thread uses the share, so it needs no locks.
    impl_->share = curl_share_init();
    if (impl_->share) {
        curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    impl_->headers = curl_slist_append(nullptr, "Expect:");  // no 100-continue round trip
    if (!options_.caFile.empty()) {
        impl_->extraCerts = readBundle(options_.caFile);
        if (impl_->extraCerts.empty())
            std::fprintf(stderr, "HttpClient: the CA file %s holds no certificate\n", options_.caFile.c_str());
    }
    impl_->caDirOnly = hasHashedCaDir();
}

std::size_t HttpClient::certificatesIn(const std::string& pemFile) { return readBundle(pemFile).size(); }

HttpClient::~HttpClient() {
    for (auto& [id, t] : impl_->transfers) {
        curl_multi_remove_handle(impl_->multi, t->easy);
        curl_easy_cleanup(t->easy);
    }
    impl_->transfers.clear();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
    if (impl_->share) curl_share_cleanup(impl_->share);
    curl_slist_free_all(impl_->headers);
}

std::string HttpClient::formEncodeText(const std::string& text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '*') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string HttpClient::formEncode(const std::vector<std::pair<std::string, std::string>>& form) {
    std::string out;
    for (std::size_t i = 0; i < form.size(); ++i) {
        if (i) out.push_back('&');
        out += formEncodeText(form[i].first);
        out.push_back('=');
        out += formEncodeText(form[i].second);
    }
    return out;
}

HttpClient::TransferId HttpClient::post(const HttpRequest& request, Callback onDone) {
    const TransferId id = impl_->nextId++;
    auto fail = [&](std::string why) {
        HttpResponse response;
        response.error = std::move(why);
        impl_->failures.push_back({id, std::move(onDone), std::move(response)});
        return id;
    };
    if (!isHttps(request.url)) return fail("only https:// addresses are allowed");
    if (!impl_->multi || !impl_->headers) return fail("the HTTP client could not start");

    auto t = std::make_unique<Impl::Transfer>();
    t->id = id;
    t->onDone = std::move(onDone);
    t->body = formEncode(request.form);
    t->maxReply = options_.maxReplyBytes;
    t->easy = curl_easy_init();
    if (!t->easy) return fail("the HTTP client could not start a transfer");
    CURL* e = t->easy;
    bool set = true;
    auto opt = [&](CURLcode code) { set = set && code == CURLE_OK; };
    opt(curl_easy_setopt(e, CURLOPT_URL, request.url.c_str()));
    opt(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https"));
    opt(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L));
    opt(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
    opt(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
    if (impl_->caDirOnly) opt(curl_easy_setopt(e, CURLOPT_CAINFO, nullptr));
    if (!impl_->extraCerts.empty()) {
        opt(curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &Impl::sslContext));
        opt(curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, impl_.get()));
    }
    opt(curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
    opt(curl_easy_setopt(e, CURLOPT_POST, 1L));
    opt(curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str()));
    opt(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size())));
    opt(curl_easy_setopt(e, CURLOPT_HTTPHEADER, impl_->headers));
    if (!options_.userAgent.empty()) opt(curl_easy_setopt(e, CURLOPT_USERAGENT, options_.userAgent.c_str()));
    opt(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::write));
    opt(curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get()));
    opt(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxReplyBytes)));
    opt(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs));
    opt(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options_.transferTimeoutMs));
    opt(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
    opt(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText));
    opt(curl_easy_setopt(e, CURLOPT_PRIVATE, t.get()));
    if (impl_->share) opt(curl_easy_setopt(e, CURLOPT_SHARE, impl_->share));
    if (!set || curl_multi_add_handle(impl_->multi, e) != CURLM_OK) {
        curl_easy_cleanup(e);
        return fail("the HTTP client refused the request");
    }
    impl_->transfers.emplace(id, std::move(t));
    return id;
}

void HttpClient::forget(TransferId id) {
    auto it = impl_->transfers.find(id);
    if (it != impl_->transfers.end()) it->second->onDone = nullptr;
    for (auto& failure : impl_->failures)
        if (failure.id == id) failure.onDone = nullptr;
}

std::size_t HttpClient::activeTransfers() const { return impl_->transfers.size(); }

void HttpClient::pump() {
    struct Done {
        TransferId id;
        Callback onDone;
        HttpResponse response;
    };
    std::vector<Done> done;
    for (auto& failure : impl_->failures) done.push_back({failure.id, std::move(failure.onDone), std::move(failure.response)});
    impl_->failures.clear();

    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Impl::Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        if (!t) continue;
        HttpResponse response;
        const CURLcode result = msg->data.result;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &response.status);
        if (t->tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            response.error = "the answer is larger than " + std::to_string(options_.maxReplyBytes) + " bytes";
        } else if (result != CURLE_OK) {
            response.error = t->errorText[0] ? t->errorText : curl_easy_strerror(result);
        } else if (response.status < 200 || response.status > 299) {
            response.error = "HTTP status " + std::to_string(response.status);
        } else {
            response.ok = true;
            response.body = std::move(t->reply);
        }
        if (!response.ok) response.body.clear();
        done.push_back({t->id, std::move(t->onDone), std::move(response)});
        curl_multi_remove_handle(impl_->multi, t->easy);
        curl_easy_cleanup(t->easy);
        impl_->transfers.erase(t->id);
    }

    // Every outcome reaches its caller, even when an earlier callback throws.
    std::exception_ptr first;
    for (auto& d : done) {
        if (!d.onDone) continue;
        try {
            d.onDone(d.id, d.response);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace rt
