// The two web addresses come from the build (CMake cache settings).
#include "showcase.hpp"

#ifndef TAROT_SHOWCASE_DOC_URL
#define TAROT_SHOWCASE_DOC_URL "https://example.org/docs"
#endif
#ifndef TAROT_SHOWCASE_WEB_URL
#define TAROT_SHOWCASE_WEB_URL "https://example.org/"
#endif

namespace showcase {
const char* doc_url() { return TAROT_SHOWCASE_DOC_URL; }
const char* web_url() { return TAROT_SHOWCASE_WEB_URL; }
}  // namespace showcase
