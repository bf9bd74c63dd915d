/*
 * Helpers shared by the commands: a file's failure as a result, the reason a path cannot be read,
 * opening a file's metadata and making file text safe to print.
 */
#include "cli/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "metadata/tif_reader.h"
#include "platform/code_page.h"
#include "platform/text.h"

namespace morvane::cli {

TFileResult FailedFile(const std::string& path, const std::string& reason) {
  return {TOutcome::Failed, "", "morvane: " + path + ": " + reason + "\n"};
}

// An empty string means the path opens and is a regular file. A folder gives EISDIR's text, and
// any other kind of file (a pipe or a device, say) gives "not a regular file".
std::string UnreadableReason(const std::string& path) {
  // Without blocking: a named pipe among the photos must not stop the run.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  struct stat info {};
  const int error = fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  close(fd);
  if (error != 0) return std::strerror(error);
  return S_ISREG(info.st_mode) ? std::string() : std::string("not a regular file");
}

TFileResult UnsupportedType(const std::string& path) { return FailedFile(path, "not a supported file type"); }

// Empty on success; otherwise the text of the exception the reader threw.
std::string OpenMetadata(TTif& tif, const std::string& path) {
  tif.FileName = path;
  try {
    tif.Open(false, false);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// The text is cut to max_characters bytes before escaping. Every byte below 0x20, and 0x7F,
// becomes four printable characters: a tab becomes \x09.
std::string OutputText(const std::string& ansi, size_t max_characters) {
  const std::string_view text = std::string_view(ansi).substr(0, max_characters);
  const auto is_control = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  };
  // Most text holds no control character and is converted as it stands.
  if (std::none_of(text.begin(), text.end(), is_control)) return AnsiToUtf8(text);
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (is_control(c))
      escaped += Format("\\x%02X", static_cast<unsigned char>(c));
    else
      escaped += c;
  }
  return AnsiToUtf8(escaped);
}

}  // namespace morvane::cli
