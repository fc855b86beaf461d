/*
 * Turns a list of source images into written files. run_export asks for the target, then either
 * writes one image on the calling thread or settles all destinations first and hands both lists to
 * export_on_pool. The lists run in parallel, index by index, and so do the results that are
 * counted at the end. Name clashes are resolved purely by comparing paths, without looking at the
 * disk.
 */
#include "plugin/gallery/gallery_export.h"

#include <algorithm>
#include <memory>
#include <string>

#include "kdsdk/atomic_file.h"
#include "kdsdk/files.h"
#include "kdsdk/ui/bitmap.h"
#include "plugin/gallery/gallery_info_popup.h"

namespace quorix {

namespace ui = kdsdk::ui;
using kdsdk::file_path;

std::string_view export_extension(export_format format) { return format == export_format::png ? "png" : "jpg"; }

std::string_view export_title(export_format format) {
    return format == export_format::png ? "Save to PNG" : "Save to JPG";
}

kdsdk::file_filter export_filter(export_format format) {
    return format == export_format::png ? kdsdk::file_filter{"PNG files (*.png)", "*.png"}
                                        : kdsdk::file_filter{"JPG files (*.jpg)", "*.jpg"};
}

bool same_file_name(const file_path& a, const file_path& b) {
    const kdsdk::path_string& x = a.native();
    const kdsdk::path_string& y = b.native();
    if (x.size() != y.size()) return false;
    // Folds ASCII capitals alone and does not depend on the locale: 'Q' (81) becomes 81 - 65 + 97
    // = 113, 'q'; an accented letter must match exactly.
    auto fold = [](kdsdk::path_char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<kdsdk::path_char>(c - 'A' + 'a') : c;
    };
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (fold(x[i]) != fold(y[i])) return false;
    }
    return true;
}

// Takes the path apart and rebuilds it: "shots/a.png" with 3 gives the name "a (3)", put back
// under "shots" and given "png" again. A path without a folder stays a bare name, and one without
// an extension gets none.
file_path numbered_name(const file_path& path, int n) {
    const std::string extension = path.extension();
    const file_path name(path.filename(false).to_string() + " (" + std::to_string(n) + ")");
    const file_path folder = path.stem();
    const file_path base = folder.empty() ? name : folder.append(name);
    return extension.empty() ? base : base.add_extension(extension);
}

namespace {

bool among(const std::vector<file_path>& paths, const file_path& p) {
    return std::any_of(paths.begin(), paths.end(), [&](const file_path& q) { return same_file_name(p, q); });
}

// The first of path, path (2), path (3), ... that is neither taken nor a source.
file_path free_name(const file_path& path, const std::vector<file_path>& taken, const std::vector<file_path>& sources) {
    file_path candidate = path;
    // Each try is built from the original path, not from the last candidate, so "a (2).png" is
    // followed by "a (3).png" and not by "a (2) (3).png".
    for (int n = 2; among(taken, candidate) || among(sources, candidate); ++n) candidate = numbered_name(path, n);
    return candidate;
}

}  // namespace

std::vector<file_path> export_destinations(const std::vector<file_path>& sources, const file_path& folder,
                                           export_format format) {
    std::vector<file_path> destinations;
    destinations.reserve(sources.size());
    for (const file_path& source : sources) {
        const file_path wanted = folder.append(source.filename(false)).add_extension(export_extension(format));
        // The destinations so far count as taken, so the result depends on the order: x/a.png and
        // y/a.png exported as JPG give a.jpg and a (2).jpg. Passing all sources also protects
        // those that come later in the list.
        destinations.push_back(free_name(wanted, destinations, sources));
    }
    return destinations;
}

file_path single_export_destination(const file_path& chosen, const file_path& source) {
    return free_name(chosen, {}, {source});
}

bool export_image(const file_path& source, const file_path& destination, export_format format) {
    try {
        ui::bitmap image;
        // Loading comes before the destination is touched, so an unreadable source ends here with
        // no temporary file involved.
        if (!image.load_image(source)) return false;
        kdsdk::atomic_file out(destination);
        const int encoder = format == export_format::png ? ui::image_format_png : ui::image_format_jpeg;
        // Many files may be written at once: the system's write-back is enough, as for any
        // other saved image; the rename alone keeps a partial file from the name.
        return image.save_to_file(out.temporary(), encoder) &&
               out.commit(kdsdk::atomic_file::durability::system_cached);
    } catch (...) {
        // A bitmap that cannot be made (no imaging on this thread) is one more failed image.
        return false;
    }
}

std::vector<bool> export_on_pool(kdsdk::thread_pool& pool, const std::vector<file_path>& sources,
                                 const std::vector<file_path>& destinations, export_format format) {
    // The shorter list sets the count, so neither is indexed past its end.
    const std::size_t count = std::min(sources.size(), destinations.size());
    // One byte per image, each written only by the worker whose slice holds it.
    std::vector<unsigned char> written(count, 0);
    // The lambda captures this frame by reference, which holds because run() returns only when the
    // slices are done. A slice covers begin up to, but not including, end.
    pool.set_job(static_cast<int>(count), [&](const kdsdk::thread_worker_data& slice) {
        for (int i = slice.begin; i < slice.end; ++i) {
            const auto k = static_cast<std::size_t>(i);
            written[k] = export_image(sources[k], destinations[k], format) ? 1 : 0;
        }
    });
    pool.run();
    // The job refers to this frame: it must not stay behind in the pool.
    pool.set_job(0, [](const kdsdk::thread_worker_data&) {});
    // Packed into bits only now: elements of a vector<bool> share bytes, so workers setting
    // neighbouring ones directly would race.
    return std::vector<bool>(written.begin(), written.end());
}

std::size_t run_export(ui::window& gallery, kdsdk::os_window_handle dialog_owner, const EffectsColorScheme* scheme,
                       const std::vector<file_path>& sources, export_format format) {
    if (sources.empty()) return 0;
    if (sources.size() == 1) {
        const file_path& source = sources.front();
        const std::string proposed = source.filename(false).to_string() + "." + std::string(export_extension(format));
        const std::vector<file_path> chosen = kdsdk::file_browser::file_dialog(
            dialog_owner, kdsdk::file_browser::save_dialog, export_title(format), {export_filter(format)}, 0, proposed);
        // An empty answer means the dialog was cancelled.
        if (chosen.empty()) return 0;
        return export_image(source, single_export_destination(chosen.front(), source), format) ? 1 : 0;
    }

    const file_path folder =
        kdsdk::file_browser::folder_select_dialog(gallery.native().native_handle(), "Select Folder", file_path());
    if (folder.empty()) return 0;
    // The names are settled before any worker starts, so no two workers write to the same
    // destination.
    const std::vector<file_path> destinations = export_destinations(sources, folder, format);
    std::vector<bool> written;
    {
        GalleryInfoPopup note(gallery, scheme);
        note.text = GalleryInfoPopup::saving_text;
        note.show(true);
        // Blocks this thread until the pool is done; the note is hidden and destroyed before the
        // results are counted.
        written = export_on_pool(kdsdk::thread_pool::instance(), sources, destinations, format);
        note.show(false);
    }
    return static_cast<std::size_t>(std::count(written.begin(), written.end(), true));
}

}  // namespace quorix
