#pragma once
// The news check: once per run the palette asks the maker's server, with one multipart HTTP
// POST on a thread of its own, how many news items appeared since the user last opened the
// news page. The reply is the count as one or two decimal bytes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorix {

// The maker's server: scheme, host and (when not the scheme's own) port, no path.
inline constexpr const char* default_news_server = "http://www.keldane.com";
inline constexpr const char* news_script_path = "/scripts/kd_quorix/";
// Opened in the user's browser; over HTTPS, unlike the check itself.
inline constexpr const char* news_page_address = "https://www.keldane.com/products/recent/";

class NewsCheck {
public:
    // server: "http://host" or "http://host:port".
    explicit NewsCheck(std::string server = default_news_server);
    NewsCheck(const NewsCheck&) = delete;
    NewsCheck& operator=(const NewsCheck&) = delete;

    // Runs on the news thread: posts "updates" = "1" and "time" = time, then stores the count
    // in result (0 for anything but a whole reply of one or two bytes). Blocks for at most
    // about total_timeout_seconds. Returns the count it stored.
    int check(std::int64_t time);

    // A server that accepts and never answers must not keep the host from shutting down: the
    // palette's destructor waits for the check.
    static constexpr long connect_timeout_seconds = 4;
    static constexpr long total_timeout_seconds = 6;

    // The reply bytes kept so far; 64 marks a reply that was too long to be a count.
    std::uint64_t length = 0;
    char reply[64] = {};
    // -1 while the check runs, then the count. The one value shared with the palette's thread.
    std::atomic<std::int32_t> result{-1};

    const std::string& server() const { return server_; }

private:
    std::string server_;
};

// libcurl's write callback: keeps the first 62 reply bytes, marks a longer reply, and always
// takes every byte so the transfer runs to its end.
std::size_t news_write_callback(char* data, std::size_t size, std::size_t count, NewsCheck* check);

}  // namespace quorix
