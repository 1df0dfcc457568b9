#pragma once

#include <string>

namespace backend {

// The operator's web page (HTML with its style and script), served at GET /operator. It holds no data: the
// script asks the operator's requests for everything, with the key typed into it, which it keeps only in the
// tab's session storage. Every value from the service is set as text, never as markup.
const std::string& OperatorPage();

// Headers the page is served with: no framing, no other origins, no caching.
inline constexpr const char* kOperatorPagePolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; connect-src 'self'; "
    "img-src data:; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

}  // namespace backend
