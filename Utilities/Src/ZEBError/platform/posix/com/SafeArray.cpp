// SAFEARRAYs of interface pointers, BSTRs or 32-bit integers. The element type
// is kept in a header just before the descriptor, as COM keeps it.
#include "ComInternal.h"
#include "OleAuto.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zeb::platform {

namespace {

struct Block {
  VARTYPE type;
  SAFEARRAY array; // rgsabound runs on past the end for more dimensions
};

Block *BlockOf(SAFEARRAY *array) {
  return reinterpret_cast<Block *>(reinterpret_cast<char *>(array) - offsetof(Block, array));
}

bool ElementSize(VARTYPE type, ULONG *size, USHORT *features) {
  switch (type) {
  case VT_I4:
    *size = sizeof(LONG);
    *features = FADF_HAVEVARTYPE;
    return true;
  case VT_BSTR:
    *size = sizeof(BSTR);
    *features = FADF_HAVEVARTYPE | FADF_BSTR;
    return true;
  case VT_UNKNOWN:
    *size = sizeof(IUnknown *);
    *features = FADF_HAVEVARTYPE | FADF_UNKNOWN;
    return true;
  case VT_DISPATCH:
    *size = sizeof(IDispatch *);
    *features = FADF_HAVEVARTYPE | FADF_DISPATCH;
    return true;
  default:
    return false;
  }
}

// The number of elements, or 0 when it does not fit in memory.
std::size_t ElementCount(const SAFEARRAY *array) {
  std::size_t count = 1;
  for (USHORT d = 0; d < array->cDims; ++d) {
    std::size_t n = array->rgsabound[d].cElements;
    if (n != 0 && count > static_cast<std::size_t>(-1) / 2 / array->cbElements / n)
      return 0;
    count *= n;
  }
  return count;
}

// Where the element at `indices` lives; null when an index is out of bounds.
void *ElementAt(SAFEARRAY *array, const LONG *indices) {
  std::size_t offset = 0;
  std::size_t stride = 1;
  for (USHORT d = 0; d < array->cDims; ++d) {
    const SAFEARRAYBOUND &bound = array->rgsabound[d];
    long long index = static_cast<long long>(indices[d]) - bound.lLbound;
    if (index < 0 || index >= static_cast<long long>(bound.cElements))
      return nullptr;
    offset += static_cast<std::size_t>(index) * stride;
    stride *= bound.cElements;
  }
  return static_cast<char *>(array->pvData) + offset * array->cbElements;
}

void ReleaseElement(VARTYPE type, void *slot) {
  if (type == VT_BSTR) {
    SysFreeString(*static_cast<BSTR *>(slot));
  } else if (type == VT_UNKNOWN || type == VT_DISPATCH) {
    if (IUnknown *p = *static_cast<IUnknown **>(slot))
      p->Release();
  }
}

} // namespace

SAFEARRAY *SafeArrayCreate(VARTYPE type, UINT dims, SAFEARRAYBOUND *bounds) {
  ULONG size = 0;
  USHORT features = 0;
  if (dims == 0 || dims > 0xFFFF || !bounds || !ElementSize(type, &size, &features))
    return nullptr;
  std::size_t blockSize = sizeof(Block) + (dims - 1) * sizeof(SAFEARRAYBOUND);
  auto *block = static_cast<Block *>(std::calloc(1, blockSize));
  if (!block)
    return nullptr;
  block->type = type;
  SAFEARRAY *array = &block->array;
  array->cDims = static_cast<USHORT>(dims);
  array->fFeatures = features;
  array->cbElements = size;
  // The caller lists the first dimension first; COM stores the last first.
  for (UINT d = 0; d < dims; ++d)
    array->rgsabound[dims - 1 - d] = bounds[d];
  std::size_t count = ElementCount(array);
  bool empty = false;
  for (UINT d = 0; d < dims; ++d)
    empty |= bounds[d].cElements == 0;
  if (count == 0 && !empty) {
    std::free(block);
    return nullptr;
  }
  if (count != 0) {
    array->pvData = std::calloc(count, size);
    if (!array->pvData) {
      std::free(block);
      return nullptr;
    }
  }
  com::g_liveArrays.fetch_add(1, std::memory_order_relaxed);
  return array;
}

SAFEARRAY *SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count) {
  SAFEARRAYBOUND bound{count, lowerBound};
  return SafeArrayCreate(type, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY *array) {
  if (!array)
    return S_OK;
  if (array->cLocks != 0)
    return DISP_E_ARRAYISLOCKED;
  VARTYPE type = BlockOf(array)->type;
  std::size_t count = array->pvData ? ElementCount(array) : 0;
  for (std::size_t i = 0; i < count; ++i)
    ReleaseElement(type, static_cast<char *>(array->pvData) + i * array->cbElements);
  std::free(array->pvData);
  std::free(BlockOf(array));
  com::g_liveArrays.fetch_sub(1, std::memory_order_relaxed);
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY *array) { return array ? array->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY *array) { return array ? array->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY *array, VARTYPE *type) {
  if (!array || !type)
    return E_INVALIDARG;
  *type = BlockOf(array)->type;
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY *array, UINT dim, LONG *bound) {
  if (!array || !bound)
    return E_INVALIDARG;
  if (dim < 1 || dim > array->cDims)
    return DISP_E_BADINDEX;
  *bound = array->rgsabound[array->cDims - dim].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY *array, UINT dim, LONG *bound) {
  if (!array || !bound)
    return E_INVALIDARG;
  if (dim < 1 || dim > array->cDims)
    return DISP_E_BADINDEX;
  const SAFEARRAYBOUND &b = array->rgsabound[array->cDims - dim];
  *bound = static_cast<LONG>(static_cast<long long>(b.lLbound) + b.cElements - 1);
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY *array, LONG *indices, void *element) {
  if (!array || !indices || !element)
    return E_INVALIDARG;
  void *slot = ElementAt(array, indices);
  if (!slot)
    return DISP_E_BADINDEX;
  VARTYPE type = BlockOf(array)->type;
  if (type == VT_BSTR) {
    BSTR source = *static_cast<BSTR *>(slot);
    BSTR copy = nullptr;
    if (source) {
      copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source), SysStringByteLen(source));
      if (!copy)
        return E_OUTOFMEMORY;
    }
    *static_cast<BSTR *>(element) = copy;
  } else if (type == VT_UNKNOWN || type == VT_DISPATCH) {
    IUnknown *p = *static_cast<IUnknown **>(slot);
    if (p)
      p->AddRef();
    *static_cast<IUnknown **>(element) = p;
  } else {
    std::memcpy(element, slot, array->cbElements);
  }
  return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY *array, LONG *indices, void *element) {
  if (!array || !indices)
    return E_INVALIDARG;
  void *slot = ElementAt(array, indices);
  if (!slot)
    return DISP_E_BADINDEX;
  VARTYPE type = BlockOf(array)->type;
  if (type == VT_BSTR) {
    BSTR source = static_cast<BSTR>(element);
    BSTR copy = nullptr;
    if (source) {
      copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source), SysStringByteLen(source));
      if (!copy)
        return E_OUTOFMEMORY;
    }
    SysFreeString(*static_cast<BSTR *>(slot));
    *static_cast<BSTR *>(slot) = copy;
  } else if (type == VT_UNKNOWN || type == VT_DISPATCH) {
    IUnknown *p = static_cast<IUnknown *>(element);
    if (p)
      p->AddRef();
    ReleaseElement(type, slot);
    *static_cast<IUnknown **>(slot) = p;
  } else {
    if (!element)
      return E_INVALIDARG;
    std::memcpy(slot, element, array->cbElements);
  }
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY *array) {
  if (!array)
    return E_INVALIDARG;
  ++array->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY *array) {
  if (!array)
    return E_INVALIDARG;
  if (array->cLocks == 0)
    return E_UNEXPECTED;
  --array->cLocks;
  return S_OK;
}

} // namespace zeb::platform
