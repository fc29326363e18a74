#include "runtime/net/HttpClient.hpp"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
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

// The limit of transfers at a time holds for one kind of request to one
// server: the address up to its path, and the kind.
std::string turnKey(const std::string& url, const std::string& kind) {
    const std::size_t path = url.find('/', sizeof "https://" - 1);
    return url.substr(0, path) + " " + kind;
}

}  // namespace

struct HttpClient::Impl {
    // A request handed to the network thread.
    struct Job {
        TransferId id = 0;
        std::string url;
        std::string body;
        std::string kind;
        std::chrono::steady_clock::time_point posted;
    };
    // An outcome handed back to the main thread.
    struct Ended {
        TransferId id = 0;
        HttpResponse response;
    };
    struct Transfer {
        TransferId id = 0;
        CURL* easy = nullptr;
        std::string kind;
        std::string url;
        std::string body;  // the request body; libcurl reads it in place
        std::string reply;
        bool tooLarge = false;
        std::size_t maxReply = 0;
        char errorText[CURL_ERROR_SIZE] = {};
    };

    explicit Impl(const HttpClientOptions& o) : options(o) {}
    ~Impl();

    const HttpClientOptions options;

    // Set up before the network thread starts, used by it alone after, and
    // freed after it has been joined.
    CURLM* multi = nullptr;
    CURLSH* share = nullptr;  // TLS sessions and resolved names, kept across transfers
    curl_slist* headers = nullptr;
    std::vector<X509Ptr> extraCerts;
    bool caDirOnly = false;

    // The network thread's own: the transfers running, and by kind how many
    // run and the requests waiting for their turn.
    std::unordered_map<TransferId, std::unique_ptr<Transfer>> transfers;
    std::unordered_map<std::string, long> running;
    std::unordered_map<std::string, std::deque<Job>> waiting;

    // The main thread's own. Every id posted has a listener until a pump
    // takes its outcome; a forgotten one holds no callback.
    std::unordered_map<TransferId, Callback> listeners;
    std::vector<Ended> refused;  // requests that never reached the network thread
    std::size_t handedOver = 0;  // requests on the network thread whose end no pump has taken
    TransferId nextId = 1;

    // The hand-over between the two, guarded by `mutex`.
    std::mutex mutex;
    std::vector<Job> jobs;
    std::vector<TransferId> cancels;
    std::vector<Ended> ended;
    bool stopping = false;

    std::thread thread;

    void run();
    long perKind() const { return std::max(1L, options.maxTransfersPerKind); }
    void admit(Job&& job, std::vector<Ended>& done);
    bool start(Job& job, std::vector<Ended>& done);
    void finished(const std::string& kind, std::vector<Ended>& done);
    void drop(TransferId id, std::vector<Ended>& done);
    void collect(std::vector<Ended>& done);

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

HttpClient::Impl::~Impl() {
    if (thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        thread.join();
    }
    if (multi) curl_multi_cleanup(multi);
    if (share) curl_share_cleanup(share);
    curl_slist_free_all(headers);
}

// The network thread: takes the new requests, moves every transfer on, hands
// the ended ones over and sleeps until a socket, a libcurl timer or a new
// request needs it.
void HttpClient::Impl::run() {
    // The longest sleep with nothing to do; a new request or the end wakes it at once.
    constexpr int IDLE_WAIT_MS = 1000;
    std::vector<Job> starting;
    std::vector<TransferId> cancelling;
    std::vector<Ended> done;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping) break;
            starting.swap(jobs);
            cancelling.swap(cancels);
        }
        // Posted before they were cancelled, so admitted first.
        for (auto& job : starting) admit(std::move(job), done);
        starting.clear();
        for (auto id : cancelling) drop(id, done);
        cancelling.clear();
        int running = 0;
        curl_multi_perform(multi, &running);
        collect(done);
        if (!done.empty()) {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto& d : done) ended.push_back(std::move(d));
        }
        done.clear();
        // A poll that fails returns at once; the pause keeps that from spinning.
        if (curl_multi_poll(multi, nullptr, 0, IDLE_WAIT_MS, nullptr) != CURLM_OK)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (auto& [id, t] : transfers) {
        curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
    }
    transfers.clear();
    waiting.clear();
}

HttpClient::HttpClient(HttpClientOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>(options_)) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    impl_->multi = curl_multi_init();
    if (impl_->multi) curl_multi_setopt(impl_->multi, CURLMOPT_MAX_HOST_CONNECTIONS, options_.maxConnectionsPerHost);
    // Only the network thread uses the share, so it needs no locks.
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
    if (!impl_->multi || !impl_->headers) return;
    // The thread starts with every signal blocked, so that they reach the
    // main thread's handlers.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    try {
        impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
    } catch (const std::system_error&) {
        // No thread: every request fails as one the client could not start.
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

std::size_t HttpClient::certificatesIn(const std::string& pemFile) { return readBundle(pemFile).size(); }

HttpClient::~HttpClient() = default;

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
    impl_->listeners.emplace(id, std::move(onDone));
    auto refuse = [&](std::string why) {
        HttpResponse response;
        response.error = std::move(why);
        impl_->refused.push_back({id, std::move(response)});
        return id;
    };
    if (!isHttps(request.url)) return refuse("only https:// addresses are allowed");
    if (!impl_->thread.joinable()) return refuse("the HTTP client could not start");
    Impl::Job job{id, request.url, formEncode(request.form), turnKey(request.url, request.kind),
                  std::chrono::steady_clock::now()};
    ++impl_->handedOver;
    bool wasIdle = false;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        wasIdle = impl_->jobs.empty();
        impl_->jobs.push_back(std::move(job));
    }
    // Jobs already waiting have a wake-up of their own on its way.
    if (wasIdle) curl_multi_wakeup(impl_->multi);
    return id;
}

// On the network thread: starts a request, or lets it wait behind the
// transfers of its kind.
void HttpClient::Impl::admit(Job&& job, std::vector<Ended>& done) {
    long& count = running[job.kind];
    if (count >= perKind()) {
        waiting[job.kind].push_back(std::move(job));
        return;
    }
    if (start(job, done)) ++count;
}

// On the network thread: a transfer of `kind` has ended; the next ones
// waiting for that kind take its place.
void HttpClient::Impl::finished(const std::string& kind, std::vector<Ended>& done) {
    long& count = running[kind];
    --count;
    auto queued = waiting.find(kind);
    while (queued != waiting.end() && !queued->second.empty() && count < perKind()) {
        Job job = std::move(queued->second.front());
        queued->second.pop_front();
        if (start(job, done)) ++count;
    }
    if (queued != waiting.end() && queued->second.empty()) waiting.erase(queued);
    if (count <= 0) running.erase(kind);
}

// On the network thread: ends a cancelled transfer, closing its connection,
// or drops it from its kind's wait. One that has already ended is left alone.
void HttpClient::Impl::drop(TransferId id, std::vector<Ended>& done) {
    HttpResponse response;
    response.error = "cancelled";
    auto it = transfers.find(id);
    if (it != transfers.end()) {
        const std::string kind = it->second->kind;
        curl_multi_remove_handle(multi, it->second->easy);
        curl_easy_cleanup(it->second->easy);
        transfers.erase(it);
        done.push_back({id, std::move(response)});
        finished(kind, done);
        return;
    }
    for (auto& [kind, queue] : waiting) {
        auto job = std::find_if(queue.begin(), queue.end(), [id](const Job& j) { return j.id == id; });
        if (job == queue.end()) continue;
        queue.erase(job);
        done.push_back({id, std::move(response)});
        return;
    }
}

// On the network thread: sets up and adds one transfer, or ends it at once
// (false).
bool HttpClient::Impl::start(Job& job, std::vector<Ended>& done) {
    auto fail = [&](std::string why) {
        HttpResponse response;
        response.error = std::move(why);
        done.push_back({job.id, std::move(response)});
        return false;
    };
    // The time-out counts from the post, the wait for its turn included.
    const long waited = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now() - job.posted)
                                              .count());
    const long left = options.transferTimeoutMs - waited;
    if (left <= 0) return fail("timed out waiting for its turn");
    auto t = std::make_unique<Transfer>();
    t->id = job.id;
    t->kind = std::move(job.kind);
    t->url = std::move(job.url);
    t->body = std::move(job.body);
    t->maxReply = options.maxReplyBytes;
    t->easy = curl_easy_init();
    if (!t->easy) return fail("the HTTP client could not start a transfer");
    CURL* e = t->easy;
    bool set = true;
    auto opt = [&](CURLcode code) { set = set && code == CURLE_OK; };
    opt(curl_easy_setopt(e, CURLOPT_URL, t->url.c_str()));
    opt(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https"));
    opt(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L));
    opt(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
    opt(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
    if (caDirOnly) opt(curl_easy_setopt(e, CURLOPT_CAINFO, nullptr));
    if (!extraCerts.empty()) {
        opt(curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &Impl::sslContext));
        opt(curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, this));
    }
    opt(curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
    opt(curl_easy_setopt(e, CURLOPT_POST, 1L));
    opt(curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str()));
    opt(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size())));
    opt(curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers));
    if (!options.userAgent.empty()) opt(curl_easy_setopt(e, CURLOPT_USERAGENT, options.userAgent.c_str()));
    opt(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::write));
    opt(curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get()));
    opt(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxReplyBytes)));
    opt(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::min(options.connectTimeoutMs, left)));
    opt(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, left));
    opt(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
    opt(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText));
    opt(curl_easy_setopt(e, CURLOPT_PRIVATE, t.get()));
    if (share) opt(curl_easy_setopt(e, CURLOPT_SHARE, share));
    if (!set || curl_multi_add_handle(multi, e) != CURLM_OK) {
        curl_easy_cleanup(e);
        return fail("the HTTP client refused the request");
    }
    transfers.emplace(t->id, std::move(t));
    return true;
}

// On the network thread: the outcomes of the transfers that ended.
void HttpClient::Impl::collect(std::vector<Ended>& done) {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        if (!t) continue;
        HttpResponse response;
        const CURLcode result = msg->data.result;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &response.status);
        if (t->tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            response.tooLarge = true;
            response.error = "the answer is larger than " + std::to_string(options.maxReplyBytes) + " bytes";
        } else if (result != CURLE_OK) {
            response.error = t->errorText[0] ? t->errorText : curl_easy_strerror(result);
        } else if (response.status < 200 || response.status > 299) {
            response.error = "HTTP status " + std::to_string(response.status);
        } else {
            response.ok = true;
            response.body = std::move(t->reply);
        }
        if (!response.ok) response.body.clear();
        done.push_back({t->id, std::move(response)});
        const std::string kind = t->kind;
        curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
        transfers.erase(t->id);
        finished(kind, done);
    }
}

void HttpClient::forget(TransferId id) {
    auto it = impl_->listeners.find(id);
    if (it != impl_->listeners.end()) it->second = nullptr;
}

void HttpClient::cancel(TransferId id) {
    auto it = impl_->listeners.find(id);
    if (it == impl_->listeners.end()) return;  // its outcome has been taken
    it->second = nullptr;
    bool wasIdle = false;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        wasIdle = impl_->jobs.empty() && impl_->cancels.empty();
        impl_->cancels.push_back(id);
    }
    if (wasIdle) curl_multi_wakeup(impl_->multi);
}

std::size_t HttpClient::activeTransfers() const { return impl_->handedOver; }

void HttpClient::pump() {
    std::vector<Impl::Ended> batch;
    batch.swap(impl_->refused);
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->handedOver -= impl_->ended.size();
        for (auto& e : impl_->ended) batch.push_back(std::move(e));
        impl_->ended.clear();
    }

    // Every outcome reaches its caller, even when an earlier callback throws.
    // The listener is looked up as its turn comes, so that an earlier callback
    // can still forget it.
    std::exception_ptr first;
    for (auto& e : batch) {
        auto it = impl_->listeners.find(e.id);
        if (it == impl_->listeners.end()) continue;
        Callback onDone = std::move(it->second);
        impl_->listeners.erase(it);
        if (!onDone) continue;
        try {
            onDone(e.id, e.response);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace rt
