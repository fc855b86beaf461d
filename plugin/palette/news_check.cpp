#include "plugin/palette/news_check.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <curl/curl.h>

namespace quorix {

namespace {

struct easy_deleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct mime_deleter {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};
using easy_handle = std::unique_ptr<CURL, easy_deleter>;
using mime_form = std::unique_ptr<curl_mime, mime_deleter>;

// libcurl's own initialisation (sockets on Windows) happens once per process; it is never
// undone, since the library may be loaded again by the panel script while the host runs.
bool curl_ready() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

std::size_t write_to_check(char* data, std::size_t size, std::size_t count, void* check) {
    return news_write_callback(data, size, count, static_cast<NewsCheck*>(check));
}

bool add_field(curl_mime* form, const char* name, const std::string& value) {
    curl_mimepart* part = curl_mime_addpart(form);
    return part && curl_mime_name(part, name) == CURLE_OK &&
           curl_mime_data(part, value.data(), value.size()) == CURLE_OK;
}

// Performs the request; false when it did not run to a successful end.
bool post(NewsCheck& check, std::int64_t time) {
    if (!curl_ready()) return false;
    easy_handle h(curl_easy_init());
    if (!h) return false;
    mime_form form(curl_mime_init(h.get()));
    if (!form || !add_field(form.get(), "updates", "1") || !add_field(form.get(), "time", std::to_string(time)))
        return false;
    const std::string url = check.server() + news_script_path;
    CURL* e = h.get();
    bool set = curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &write_to_check) == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_WRITEDATA, static_cast<void*>(&check)) == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_MIMEPOST, form.get()) == CURLE_OK;
    // The check runs on a thread of its own inside the host: no signals (they would reach the
    // host), and an end in bounded time even when the server never answers.
    set = set && curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, NewsCheck::connect_timeout_seconds) == CURLE_OK;
    set = set && curl_easy_setopt(e, CURLOPT_TIMEOUT, NewsCheck::total_timeout_seconds) == CURLE_OK;
    // An error page is no count, whatever its body says.
    set = set && curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L) == CURLE_OK;
    if (!set) return false;
    // A name look-up still hanging when the time is up is left to end by itself instead of
    // being waited for; without this the clean-up would outlast the time-outs.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    return curl_easy_perform(e) == CURLE_OK;
}

}  // namespace

NewsCheck::NewsCheck(std::string server) : server_(std::move(server)) {}

std::size_t news_write_callback(char* data, std::size_t size, std::size_t count, NewsCheck* check) {
    const std::size_t n = size * count;
    if (check->length + n < 63) {
        std::memcpy(check->reply + check->length, data, n);
        check->length += n;
    } else {
        check->length = 64;
    }
    return n;
}

int NewsCheck::check(std::int64_t time) {
    length = 0;
    std::memset(reply, 0, sizeof reply);
    const bool whole = post(*this, time);
    // A reply cut off by the time-out or a broken connection is no count either.
    int count = 0;
    if (whole && (length == 1 || length == 2)) count = std::atoi(reply);
    result.store(count);
    return count;
}

}  // namespace quorix
