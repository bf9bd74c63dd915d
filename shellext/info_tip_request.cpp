#include "shellext/info_tip_request.h"

#include <exception>

#include "metadata/tif_reader.h"
#include "platform/code_page.h"
#include "platform/file_path.h"
#include "platform/files.h"
#include "shellext/request_lock.h"
#include "platform/text.h"
#include "presentation/info_tip.h"

namespace morvane {

namespace {

// The tags the tip reads, made once: a read loads the values of these alone.
const TTagFilter& InfoTipFilter() {
  static const TTagFilter filter = [] {
    TTagFilter tags;
    for (int tag : InfoTipTags()) tags.Add(tag);
    return tags;
  }();
  return filter;
}

// The file type as the tip names it: the extension in capitals, without its dot, as text of
// the code page.
std::string TypeText(const std::string& path) {
  std::string type = UpperCase(Utf16ToAnsi(PathToUtf16(ExtractFileExt(path))));
  std::erase(type, '.');
  return type;
}

}  // namespace

std::string ComposeInfoTip(const std::string& path) {
  TLockGuard guard(RequestLock());
  try {
    TTif tif;
    tif.TagFilter = &InfoTipFilter();
    tif.FileName = SidecarFileName(path);
    tif.FullDng = false;
    tif.Open(true, false);
    // The size of the file itself, taken from the read when that was not a sidecar.
    const uint64_t size = tif.FileName == path && tif.OpenedFileSize >= 0
                              ? static_cast<uint64_t>(tif.OpenedFileSize)
                              : FileSizeOf(path);
    return InfoTipText(tif, TypeText(path), size);
  } catch (const std::exception&) {
    return {};  // the file could not be opened: nothing was composed
  }
}

uint64_t FileSizeOf(const std::string& file_name) { return GetFileSize(file_name).value_or(0); }

}  // namespace morvane
