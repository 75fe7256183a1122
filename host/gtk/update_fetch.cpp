/*
 * Fetches an update address over https with libsoup, blocking the calling thread. Redirects are
 * followed by hand, at most five, so that every hop is checked for https again. The receiver gets
 * the status and the optional length through head, then the body in chunks of up to 256 KiB
 * through body. Every failure is thrown as an UpdateError.
 */
#include "update_fetch.h"

#include <libsoup/soup.h>

#include <memory>
#include <vector>

namespace kernwell {

using update::UpdateError;

namespace {

template <class T>
struct Unref {
  // A null pointer is ignored, so a Ref may hold a failed result.
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using Ref = std::unique_ptr<T, Unref<T>>;

// Takes ownership of the error and frees it; a null error or message gives a generic text.
std::string take_error(GError* error) {
  std::string text = error && error->message ? error->message : "the request failed";
  if (error) g_error_free(error);
  return text;
}

// The calling thread gets a main context of its own for the time of one fetch.
struct ThreadContext {
  GMainContext* context = g_main_context_new();
  // Pushing the context as the thread default makes libsoup's blocking calls dispatch on it. The
  // destructor pops it, even when an exception leaves get.
  ThreadContext() { g_main_context_push_thread_default(context); }
  ~ThreadContext() {
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }
};

}  // namespace

void SoupFetcher::get(const std::string& first_url, const Receiver& receiver) {
  ThreadContext thread_context;
  Ref<SoupSession> session(soup_session_new_with_options("timeout", 60, "idle-timeout", 60, "user-agent",
                                                         user_agent_.c_str(), nullptr));
  // A given authority file becomes this session's TLS certificate database.
  if (!authority_file_.empty()) {
    GError* error = nullptr;
    GTlsDatabase* database = g_tls_file_database_new(authority_file_.c_str(), &error);
    if (!database) throw UpdateError(take_error(error));
    soup_session_set_tls_database(session.get(), database);
    g_object_unref(database);
  }

  std::string url = first_url;
  for (int hop = 0;; ++hop) {
    if (!update::is_https_url(url)) throw UpdateError("only https addresses are fetched");
    Ref<SoupMessage> message(soup_message_new("GET", url.c_str()));
    if (!message) throw UpdateError("not a web address: " + url);
    // Automatic redirects are off, so the https check at the top of the loop sees every hop.
    soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
    GError* error = nullptr;
    Ref<GInputStream> body(soup_session_send(session.get(), message.get(), nullptr, &error));
    if (!body) throw UpdateError(take_error(error));
    guint status = soup_message_get_status(message.get());
    SoupMessageHeaders* headers = soup_message_get_response_headers(message.get());
    if (SOUP_STATUS_IS_REDIRECTION(status)) {
      const char* location = soup_message_headers_get_one(headers, "Location");
      // hop counts the redirects already followed, so five are followed and a sixth throws. A
      // redirect without a Location header also throws.
      if (!location || hop >= 5) throw UpdateError("too many redirects");
      GError* resolve_error = nullptr;
      gchar* next = g_uri_resolve_relative(url.c_str(), location, G_URI_FLAGS_NONE, &resolve_error);
      if (!next) throw UpdateError(take_error(resolve_error));
      url = next;
      g_free(next);
      continue;
    }
    std::optional<uint64_t> length;
    // The length is known only when the response uses Content-Length framing; chunked or
    // close-delimited bodies give none.
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH)
      length = static_cast<uint64_t>(soup_message_headers_get_content_length(headers));
    receiver.head(static_cast<int>(status), length);
    std::vector<uint8_t> buffer(256 * 1024);
    for (;;) {
      gssize n = g_input_stream_read(body.get(), buffer.data(), buffer.size(), nullptr, &error);
      if (n < 0) throw UpdateError(take_error(error));
      if (n == 0) break;
      receiver.body(buffer.data(), static_cast<size_t>(n));
    }
    g_input_stream_close(body.get(), nullptr, nullptr);
    return;
  }
}

}  // namespace kernwell
