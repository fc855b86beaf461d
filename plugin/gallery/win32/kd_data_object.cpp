/*
 * Builds and serves the file list that a drag carries. make_file_list_object copies the packed
 * paths into a global block and wraps it in a KDDataObject holding one format and one medium. A
 * target's request then goes through find, which picks the entry, and GetData answers with a fresh
 * copy, so the stored block stays untouched however often it is read. Calls that would write data
 * or watch for changes are refused.
 */
#include "plugin/gallery/win32/kd_data_object.h"

#include <shlobj.h>

#include <cstring>

#include "plugin/gallery/file_drop_list.h"

namespace quorix {

// The two vectors run in parallel: find returns an index into formats_ that GetData also uses for
// media_, so both need the same length and order.
KDDataObject::KDDataObject(std::vector<FORMATETC> formats, std::vector<STGMEDIUM> media)
    : formats_(std::move(formats)), media_(std::move(media)) {}

KDDataObject::~KDDataObject() {
    for (STGMEDIUM& m : media_) ReleaseStgMedium(&m);
}

HRESULT STDMETHODCALLTYPE KDDataObject::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
        *out = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE KDDataObject::AddRef() { return ++refs_; }

ULONG STDMETHODCALLTYPE KDDataObject::Release() {
    // The count is kept in a local because refs_ is gone once the object has deleted itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

int KDDataObject::find(const FORMATETC* format) const {
    if (format == nullptr) return -1;
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        const FORMATETC& f = formats_[i];
        // tymed is a bit mask, so a request for TYMED_HGLOBAL | TYMED_ISTREAM (1 | 4 = 5) matches
        // an entry offering 1. lindex and ptd are not compared.
        if ((f.tymed & format->tymed) != 0 && f.cfFormat == format->cfFormat && f.dwAspect == format->dwAspect) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

HRESULT STDMETHODCALLTYPE KDDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (medium == nullptr) return E_POINTER;
    const int i = find(format);
    if (i < 0) return DV_E_FORMATETC;
    const STGMEDIUM& stored = media_[static_cast<std::size_t>(i)];
    medium->tymed = formats_[static_cast<std::size_t>(i)].tymed;
    // With no release object named, ReleaseStgMedium on the receiver's side frees the block
    // itself.
    medium->pUnkForRelease = nullptr;
    if (stored.tymed != TYMED_HGLOBAL) return DV_E_FORMATETC;
    const SIZE_T size = GlobalSize(stored.hGlobal);
    // The stored block is movable, so its handle gives no address until it is locked; each later
    // exit unlocks it again.
    const void* from = GlobalLock(stored.hGlobal);
    if (from == nullptr) return E_OUTOFMEMORY;
    HGLOBAL copy = GlobalAlloc(GMEM_FIXED, size);
    if (copy == nullptr) {
        GlobalUnlock(stored.hGlobal);
        return E_OUTOFMEMORY;
    }
    std::memcpy(copy, from, size);  // a fixed block's handle is its address
    GlobalUnlock(stored.hGlobal);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE KDDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return DV_E_FORMATETC; }

HRESULT STDMETHODCALLTYPE KDDataObject::QueryGetData(FORMATETC* format) {
    return find(format) >= 0 ? S_OK : DV_E_FORMATETC;
}

HRESULT STDMETHODCALLTYPE KDDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    // COM wants ptd cleared even when the call is not implemented.
    if (out != nullptr) out->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE KDDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE KDDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    return SHCreateStdEnumFmtEtc(static_cast<UINT>(formats_.size()), formats_.data(), out);
}

HRESULT STDMETHODCALLTYPE KDDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE KDDataObject::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }

HRESULT STDMETHODCALLTYPE KDDataObject::EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }

kdsdk::win32::com_ptr<IDataObject> make_file_list_object(const std::vector<kdsdk::file_path>& paths, POINT cursor) {
    const std::vector<std::uint8_t> bytes = file_drop_block(paths, {cursor.x, cursor.y});
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    if (block == nullptr) return nullptr;
    void* at = GlobalLock(block);
    if (at == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(at, bytes.data(), bytes.size());
    GlobalUnlock(block);

    // An lindex of -1 stands for the whole content, not one page of it.
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    medium.pUnkForRelease = nullptr;
    try {
        return kdsdk::win32::com_ptr<IDataObject>::attach(new KDDataObject({format}, {medium}));
    } catch (...) {
        // The STGMEDIUM copies are plain structs that free nothing when destroyed, so if building
        // the object throws, the block still belongs to this function.
        GlobalFree(block);
        return nullptr;
    }
}

}  // namespace quorix
