/*
 * Implements the byte streams. TStream's reads cut each request to the bytes between the position
 * and Size() and pass it to the subclass's ReadAt, which only copies at a given offset.
 * TMemoryStream keeps its bytes in a vector that writes and copies grow at the position.
 * TFileStream opens a regular file read-only, takes its size once, serves small reads from a
 * 16384-byte buffer refilled on a miss, and sends large ones straight to the file. The position
 * lives in TStream alone, and subclasses move it only through Seek.
 */
#include "platform/stream.h"

#if defined(_WIN32)
#include "platform/file_path.h"
#include "platform/windows_api.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/errors.h"

namespace morvane {

// The request is cut to Size() minus the position before ReadAt is called, so a subclass never
// sees a range past the end. A position at or past the end returns 0 without calling ReadAt.
size_t TStream::Read(void* buffer, size_t count) {
  if (count == 0 || position_ >= Size()) return 0;
  const size_t available = static_cast<size_t>(Size() - position_);
  const size_t got = ReadAt(position_, buffer, std::min(count, available));
  position_ += static_cast<int64_t>(got);
  return got;
}

// Read has already advanced the position over a short read, so the start is restored before
// throwing. The buffer may still hold the partial bytes.
void TStream::ReadBuffer(void* buffer, size_t count) {
  const int64_t start = position_;
  if (Read(buffer, count) != count) {
    position_ = start;
    throw EReadError();
  }
}

// Capping by Remaining() keeps a huge count from allocating more than the stream holds: a count of
// 1000 with 12 bytes left makes a 12-byte string.
std::string TStream::ReadString(size_t count) {
  const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), Remaining()));
  std::string text(n, '\0');
  text.resize(Read(text.data(), n));
  return text;
}

// A position past the end, which Seek allows, makes resize zero-fill the gap. Writing 2 bytes at
// position 10 of a 4-byte stream resizes it to 12, with bytes 4 to 9 zero.
void TMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return;
  const size_t at = static_cast<size_t>(Position());
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  if (at == bytes_.size()) {
    bytes_.insert(bytes_.end(), bytes, bytes + count);  // appended: nothing zero-filled first
  } else {
    if (at + count > bytes_.size()) bytes_.resize(at + count);
    std::memcpy(bytes_.data() + at, bytes, count);
  }
  Seek(Position() + static_cast<int64_t>(count));
}

void TMemoryStream::Clear() {
  bytes_.clear();
  // Releases the capacity as well, not just the size.
  bytes_.shrink_to_fit();
  Seek(0);
}

int64_t TMemoryStream::CopyFrom(TStream& source, int64_t count) {
  // Most copies are a tag's few bytes: read on the stack and appended in one step.
  constexpr int64_t kSmallCopy = 256;
  if (count <= kSmallCopy) {
    if (count <= 0) return 0;
    uint8_t small[kSmallCopy];
    const size_t got = source.Read(small, static_cast<size_t>(count));
    Write(small, got);
    return static_cast<int64_t>(got);
  }
  // Read straight into the end of the buffer, a chunk at a time: the buffer grows only by the
  // bytes that really came.
  constexpr int64_t kChunk = 65536;
  int64_t copied = 0;
  while (copied < count) {
    const size_t at = static_cast<size_t>(Position());
    // The source's Remaining() caps each step, so asking for far more than the source holds grows
    // the buffer only by bytes the source can deliver.
    const size_t want = static_cast<size_t>(std::min({count - copied, kChunk, source.Remaining()}));
    if (want == 0) break;
    const size_t size_before = bytes_.size();
    if (at + want > size_before) bytes_.resize(at + want);
    const size_t got = source.Read(bytes_.data() + at, want);
    // Shrinks back over bytes the source did not deliver, but never below the earlier size, so
    // bytes after the position are kept when copying into the middle.
    bytes_.resize(std::max(size_before, at + got));
    Seek(Position() + static_cast<int64_t>(got));
    copied += static_cast<int64_t>(got);
    // A source that returns nothing although Remaining() claims bytes would otherwise loop
    // forever.
    if (got == 0) break;
  }
  return copied;
}

// Self-assignment keeps the bytes but still rewinds to 0.
void TMemoryStream::Assign(const TMemoryStream& source) {
  if (&source != this) bytes_ = source.bytes_;
  Seek(0);
}

// Read has already cut count to the bytes after offset, so the copy stays within the vector.
size_t TMemoryStream::ReadAt(int64_t offset, void* buffer, size_t count) {
  std::memcpy(buffer, bytes_.data() + offset, count);
  return count;
}

#if defined(_WIN32)

// Sharing read, write and delete lets other processes keep using the file. A handle that is not a
// disk file, or whose size cannot be read, is closed before throwing, because the destructor does
// not run for a constructor that throws.
TFileStream::TFileStream(const std::string& path) {
  handle_ = CreateFileW(FileSystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle_ == INVALID_HANDLE_VALUE) throw EMorvaneError("Cannot open file \"" + path + "\".");
  LARGE_INTEGER size{};
  if (GetFileType(handle_) != FILE_TYPE_DISK || GetFileSizeEx(handle_, &size) == FALSE) {
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    throw EMorvaneError("Cannot open file \"" + path + "\". Not a regular file");
  }
  size_ = size.QuadPart;
}

TFileStream::~TFileStream() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

// Each call carries its own OVERLAPPED offset, so reads are positional and need no seek. Requests
// are cut to 1u << 30 bytes to fit ReadFile's DWORD count. A failure or a zero-byte read returns
// what was read so far.
size_t TFileStream::ReadFromFile(int64_t offset, void* buffer, size_t count) {
  size_t done = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (done < count) {
    OVERLAPPED at{};
    const uint64_t position = static_cast<uint64_t>(offset) + done;
    at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    if (ReadFile(handle_, out + done, want, &got, &at) == FALSE || got == 0) break;
    done += got;
  }
  return done;
}

#else

TFileStream::TFileStream(const std::string& path) {
  // Without blocking: a named pipe put in a file's place opens at once and is refused below.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) throw EMorvaneError("Cannot open file \"" + path + "\". " + std::strerror(errno));
  struct stat st {};
  // Only regular files pass. A directory or device is closed here, since the destructor will not
  // run after the throw.
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw EMorvaneError("Cannot open file \"" + path + "\". Not a regular file");
  }
  size_ = st.st_size;
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

// pread reads at an offset without moving a shared file position. EINTR retries; an error or end
// of file returns the bytes read so far.
size_t TFileStream::ReadFromFile(int64_t offset, void* buffer, size_t count) {
  size_t done = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (done < count) {
    const ssize_t got = ::pread(fd_, out + done, count - done, offset + static_cast<int64_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

#endif

size_t TFileStream::ReadAt(int64_t offset, void* buffer, size_t count) {
  // Nothing is asked beyond the size the file had when opened, which Size() reports: a read
  // that ends there takes one call, not a second one to find the end.
  if (offset < 0 || offset >= size_) return 0;
  const size_t left = static_cast<size_t>(size_ - offset);
  count = std::min(count, left);
  // Large reads go straight to the file; small ones are served from the buffer.
  if (count >= kBufferSize / 2) return ReadFromFile(offset, buffer, count);
  // A miss refills the buffer from the requested offset with up to 16384 bytes or what is left. A
  // 4-byte read at 20000 in a 30000-byte file loads bytes 20000 to 29999.
  if (offset < buffer_offset_ ||
      offset + static_cast<int64_t>(count) > buffer_offset_ + static_cast<int64_t>(buffer_length_)) {
    buffer_offset_ = offset;
    buffer_length_ = ReadFromFile(offset, buffer_, std::min(kBufferSize, left));
  }
  // A refill that came back short, as when the file shrank after opening, may hold fewer bytes
  // than asked or none, and only those are copied.
  const size_t available =
      offset >= buffer_offset_ + static_cast<int64_t>(buffer_length_)
          ? 0
          : static_cast<size_t>(buffer_offset_ + static_cast<int64_t>(buffer_length_) - offset);
  const size_t n = std::min(count, available);
  std::memcpy(buffer, buffer_ + (offset - buffer_offset_), n);
  return n;
}

}  // namespace morvane
