// For the image target: operator new that answers an allocation the allocator refuses with
// std::bad_alloc, as it would without the sanitizer, instead of ending the process. The image
// libraries make room for whatever size a header claims (OpenEXR for an attribute, a few
// hundred bytes claiming gigabytes) and report bad_alloc as an unreadable file; the harness
// caps one allocation (max_allocation_size_mb) far above any picture it reads.
#include <cstdlib>
#include <new>

void* operator new(std::size_t size) {
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
