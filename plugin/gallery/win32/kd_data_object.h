#pragma once
// The data object a drag out of the gallery hands to the system: one file list (CF_HDROP in
// global memory), offered for reading only.
//
// The object owns the memory of its entries and frees it with its last reference, not when
// the drag loop returns: a drop target may keep the object and read it again later. Every
// GetData gives the caller a copy of its own, which the caller frees.

#include <windows.h>

#include <ole2.h>

#include <atomic>
#include <vector>

#include "kdsdk/file_path.h"
#include "kdsdk/win32/com_ptr.h"

namespace quorix {

class KDDataObject final : public IDataObject {
public:
    // Takes over the media (each released with the object).
    KDDataObject(std::vector<FORMATETC> formats, std::vector<STGMEDIUM> media);
    KDDataObject(const KDDataObject&) = delete;
    KDDataObject& operator=(const KDDataObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override;

private:
    ~KDDataObject();
    // The first entry the request matches (storage sharing a bit, same format and aspect), or -1.
    int find(const FORMATETC* format) const;

    std::atomic<ULONG> refs_{1};
    std::vector<FORMATETC> formats_;
    std::vector<STGMEDIUM> media_;
};

// A data object holding the file list of these paths (cursor in screen pixels) with one
// reference for the caller; null when the memory cannot be had.
kdsdk::win32::com_ptr<IDataObject> make_file_list_object(const std::vector<kdsdk::file_path>& paths, POINT cursor);

}  // namespace quorix
