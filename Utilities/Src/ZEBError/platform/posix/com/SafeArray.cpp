// SAFEARRAYs: the one kind that the error stack hands over, a vector of
// interface pointers (VT_UNKNOWN), one dimension from any lower bound. The
// descriptor and the elements are one allocation.
#include "ComInternal.h"
#include "OleAuto.h"

#include <cstdlib>

namespace zeb::platform {

namespace {

// pvData points just past the descriptor, into the same block, where the interface pointers are
// stored.
IUnknown **Elements(SAFEARRAY *array) { return static_cast<IUnknown **>(array->pvData); }

// The slot of the element at `*index`; null for a bad array or index.
IUnknown **SlotAt(SAFEARRAY *array, const LONG *index) {
  if (!array || !index)
    return nullptr;
  // The subtraction is done in long long so that it cannot overflow a LONG; with lLbound 1 and
  // index 3 the offset is 2, and index 0 gives -1, which is rejected.
  long long offset = static_cast<long long>(*index) - array->rgsabound[0].lLbound;
  if (offset < 0 || offset >= static_cast<long long>(array->rgsabound[0].cElements))
    return nullptr;
  return Elements(array) + offset;
}

// The bound of dimension `dim` (counted from 1; there is one).
HRESULT BoundOf(SAFEARRAY *array, UINT dim, LONG *bound, const SAFEARRAYBOUND **out) {
  if (!array || !bound)
    return E_INVALIDARG;
  // The vectors made here always have one dimension, so any dim other than 1 is out of range.
  if (dim != 1)
    return DISP_E_BADINDEX;
  *out = &array->rgsabound[0];
  return S_OK;
}

} // namespace

SAFEARRAY *SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count) {
  std::size_t bytes = 0;
  // The size is count pointers plus the descriptor; if either step overflows, or the type is not
  // VT_UNKNOWN, no array is made.
  if (type != VT_UNKNOWN ||
      __builtin_mul_overflow(std::size_t{count}, sizeof(IUnknown *), &bytes) ||
      __builtin_add_overflow(bytes, sizeof(SAFEARRAY), &bytes))
    return nullptr;
  // calloc zeroes the block, so every slot starts null and cLocks starts at 0.
  auto *array = static_cast<SAFEARRAY *>(std::calloc(1, bytes));
  if (!array)
    return nullptr;
  array->cDims = 1;
  array->fFeatures = FADF_HAVEVARTYPE | FADF_UNKNOWN;
  array->cbElements = sizeof(IUnknown *);
  // The elements follow the descriptor in one allocation, so the single free in SafeArrayDestroy
  // releases both.
  array->pvData = array + 1;
  array->rgsabound[0] = {count, lowerBound};
  com::g_LiveArrays.fetch_add(1, std::memory_order_relaxed);
  return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY *array) {
  if (!array)
    return S_OK;
  // Each slot that is not null holds a reference owned by the array, which is released before the
  // block is freed.
  for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i)
    if (IUnknown *p = Elements(array)[i])
      p->Release();
  std::free(array);
  com::g_LiveArrays.fetch_sub(1, std::memory_order_relaxed);
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY *array) { return array ? array->cDims : 0; }

// Only VT_UNKNOWN vectors are ever created here, so the type is reported without reading the
// array.
HRESULT SafeArrayGetVartype(SAFEARRAY *array, VARTYPE *type) {
  if (!array || !type)
    return E_INVALIDARG;
  *type = VT_UNKNOWN;
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY *array, UINT dim, LONG *bound) {
  const SAFEARRAYBOUND *b = nullptr;
  HRESULT hr = BoundOf(array, dim, bound, &b);
  if (SUCCEEDED(hr))
    *bound = b->lLbound;
  return hr;
}

HRESULT SafeArrayGetUBound(SAFEARRAY *array, UINT dim, LONG *bound) {
  const SAFEARRAYBOUND *b = nullptr;
  HRESULT hr = BoundOf(array, dim, bound, &b);
  if (SUCCEEDED(hr))
    *bound = static_cast<LONG>(static_cast<long long>(b->lLbound) + b->cElements - 1);
  return hr;
}

HRESULT SafeArrayGetElement(SAFEARRAY *array, LONG *index, void *element) {
  if (!array || !index || !element)
    return E_INVALIDARG;
  IUnknown **slot = SlotAt(array, index);
  if (!slot)
    return DISP_E_BADINDEX;
  // The caller receives its own reference and must release it; an empty slot gives null.
  if (*slot)
    (*slot)->AddRef();
  *static_cast<IUnknown **>(element) = *slot;
  return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY *array, LONG *index, void *element) {
  if (!array || !index)
    return E_INVALIDARG;
  IUnknown **slot = SlotAt(array, index);
  if (!slot)
    return DISP_E_BADINDEX;
  auto *p = static_cast<IUnknown *>(element);
  // The new pointer is AddRef'd before the old one is released, so storing the pointer already in
  // the slot never drops its count to zero.
  if (p)
    p->AddRef();
  if (*slot)
    (*slot)->Release();
  *slot = p;
  return S_OK;
}

} // namespace zeb::platform
