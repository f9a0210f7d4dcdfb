/*
 * Loads the PostgreSQL client library and fills a table with its functions, or records why it
 * could not. The macro must come before the include, or the header would turn the PQ names below
 * into calls of libpq().
 */
#define URNA_LIBPQ_LOADER
#include "server_store/libpq.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "base/error.h"

namespace urna::server {
namespace {

constexpr const char* kLibrary = "libpq.so.5";

struct Loaded {
    LibPq functions;
    std::string error;  // empty when every function was found
};

Loaded load() {
    Loaded loaded;
    void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = ::dlerror();
        loaded.error = why != nullptr ? why : kLibrary;
        return loaded;
    }
// Only the first missing function is recorded.
#define URNA_LIBPQ_LOAD(name)                                                             \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
    if (loaded.functions.name == nullptr && loaded.error.empty())                         \
        loaded.error = std::string(kLibrary) + " has no " #name;
    URNA_LIBPQ_FUNCTIONS(URNA_LIBPQ_LOAD)
#undef URNA_LIBPQ_LOAD
    return loaded;  // the library stays loaded until the end
}

}  // namespace

const LibPq& libpq() {
    // Runs load once, even with several threads calling; a failure is kept too, so later calls
    // throw without trying again.
    static const Loaded loaded = load();
    if (!loaded.error.empty())
        throw Error("Нет библиотеки клиента PostgreSQL (" + loaded.error + ")");
    return loaded.functions;
}

}  // namespace urna::server
