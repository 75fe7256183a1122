/*
 * Serves the application's embedded files under its own URL scheme. on_request maps an address of
 * the own origin to an asset, inflates it and answers through respond, while POSTs under /__cmd/
 * go to handle_command. register_scheme binds on_request to the web context and marks the scheme
 * secure and CORS-enabled. own_url builds addresses of that origin for other code to load.
 */
#include <cstring>
#include <string>

#include "app_config.h"
#include "../core/serve.h"
#include "app.h"

namespace kernwell {

std::string own_url(const std::string& path) {
  // A leading slash is dropped, so "app/index.html" and "/app/index.html" give the same address,
  // and an empty path gives the root.
  return std::string(config::kScheme) + "://" + config::kHost + "/" + (path.empty() || path[0] != '/' ? path : path.substr(1));
}

// Every answer carries its type both as the content type and as a header, and is marked no-cache.
// The response holds the stream, so both local references are released once the request is
// finished.
void respond(WebKitURISchemeRequest* request, int status, const std::string& mime, GBytes* body) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

namespace {

void finish_text(WebKitURISchemeRequest* request, int status, const std::string& text) {
  GBytes* body = g_bytes_new(text.data(), text.size());
  respond(request, status, "text/plain; charset=utf-8", body);
  g_bytes_unref(body);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  App& app = *static_cast<App*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // Only the own origin exactly as written: another host, case or port is
  // another origin, with no channel and storage of its own.
  auto own = own_address_path(uri ? uri : "");
  if (!own) return finish_text(request, 404, "not found");
  std::string path(*own);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  static constexpr std::string_view kCommands = "/__cmd/";
  // Only POST reaches the commands; any other method on that prefix is looked up as a file and
  // finds nothing unless an asset has that path.
  if (g_strcmp0(method, "POST") == 0 && path.rfind(kCommands, 0) == 0)
    return handle_command(app, request, path.substr(kCommands.size()));

  Resolved found = resolve(app.assets, path);
  if (found.status != Resolved::Status::found) return finish_text(request, 404, "not found");
  // A HEAD request answers 200 with the asset's type and never inflates the asset.
  if (g_strcmp0(method, "HEAD") == 0) {
    // The answer's status and headers, without the body.
    GBytes* none = g_bytes_new_static("", 0);
    respond(request, 200, std::string(found.asset.mime), none);
    g_bytes_unref(none);
    return;
  }
  auto bytes = AssetTable::inflate(found.asset);
  if (!bytes) return finish_text(request, 500, "a file of the application is damaged");
  // The inflated bytes move to the heap so that the GBytes can own them; its free function deletes
  // the vector when the last reference goes.
  auto* owned = new std::vector<uint8_t>(std::move(*bytes));
  GBytes* body = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                            [](gpointer p) { delete static_cast<std::vector<uint8_t>*>(p); }, owned);
  respond(request, 200, std::string(found.asset.mime), body);
  g_bytes_unref(body);
}

}  // namespace

void register_scheme(App& app) {
  webkit_web_context_register_uri_scheme(app.context, config::kScheme, on_request, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(app.context);
  webkit_security_manager_register_uri_scheme_as_secure(security, config::kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, config::kScheme);
}

}  // namespace kernwell
