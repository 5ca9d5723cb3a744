#include "resources/pipl_writer.h"

namespace {

// A host holding only the module file finds the list by this section's name, without loading
// the module; "used" and "retain" keep compiler and linker from dropping data nothing refers to.
#if defined(__ELF__)
[[gnu::used, gnu::retain, gnu::section(PLINKET_PIPL_SECTION)]]
#endif
constexpr std::array<unsigned char, pipl::kSize>
    kModuleList = pipl::Bytes();

static_assert(pipl::kSize == 318);

}  // namespace
