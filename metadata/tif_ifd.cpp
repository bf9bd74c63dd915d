// Reading one directory with its sub-directory chains and embedded thumbnail, and building
// the strip table. Every walk is bounded: entry counts, chain lengths, nesting and the
// bytes copied are all limited (see TWalkBudget).
#include "metadata/tif_ifd.h"

#include "metadata/tag_numbers.h"
#include "platform/byte_view.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace morvane {

namespace {

constexpr int64_t kEntrySize = 12;

// The tag number of the entry at the stream's position, which stays where it was; -1 when the
// stream ends before it.
int PeekTagNumber(TStream& stream, TTifByteOrder order) {
  // The peek uses a two-byte buffer of its own and seeks back to the saved position before it
  // checks the count, so even a short read at the stream's end leaves the stream where the entry
  // starts.
  uint8_t bytes[2];
  const int64_t at = stream.Position();
  const size_t got = stream.Read(bytes, 2);
  stream.Seek(at);
  if (got < 2) return -1;
  const TByteView view(bytes, 2);
  return static_cast<int>((order == tboMotorola ? view.BE16(0) : view.LE16(0)).value_or(0));
}

// A tboUnknown order has no opposite and comes back unchanged.
TTifByteOrder Switched(TTifByteOrder order) {
  if (order == tboIntel) return tboMotorola;
  if (order == tboMotorola) return tboIntel;
  return order;
}

// A tag's value as a whole number when it reads as one.
bool IntegerValue(const TTifTag& tag, int64_t& result) {
  const TValue value = tag.GetValue();
  if (value.IsInteger()) {
    result = value.Integer();
    return true;
  }
  // A text value counts when it parses as a whole number, so a tag holding "160" yields 160.
  return value.IsText() && TryStrToInt64(value.Text(), result);
}

}  // namespace

TTifTag* TTifIFDs::FindTag(int tag_number) const {
  for (const auto& directory : *this)
    if (TTifTag* tag = directory->FindTag(tag_number)) return tag;
  return nullptr;
}

void TTifIFDs::Assign(const TTifIFDs& source) {
  // Without this guard, Clear would empty the source before it is copied from.
  if (&source == this) return;
  Clear();
  for (const auto& directory : source) Add()->Assign(*directory);
}

TTifIFD::TTifIFD() = default;
TTifIFD::~TTifIFD() = default;

uint32_t TTifIFD::ReadIFD(const std::string& file_name, TStream& stream, const TTagFilter* tag_filter,
                          int32_t max_value_size, bool full_dng, TStream* value_stream,
                          bool skip_thumbnail, int64_t base_offset, TTifByteOrder byte_order,
                          TWalkBudget* budget) {
  TStream& values = value_stream != nullptr ? *value_stream : stream;
  // A budget of its own is sized from the bytes of both streams together.
  TWalkBudget own_budget(stream.Size() + (value_stream != nullptr ? value_stream->Size() : 0));
  TWalkBudget& walk = budget != nullptr ? *budget : own_budget;
  // Each directory costs one unit of the shared budget, and a position already read in this walk
  // is refused, so a cycle of offsets ends here.
  if (walk.directories <= 0) return 0;
  --walk.directories;
  if (!walk.FirstVisit(stream, stream.Position())) return 0;

  uint32_t next = 0;
  TTifByteOrder order = byte_order;
  try {
    // A count above the limit is taken as a sign of the wrong byte order. For example, bytes 0C 00
    // read big-endian give 3072 but little-endian give 12. The switched order then holds for the
    // entries, the next offset and the sub-directories.
    uint32_t count = ReadWord(stream, order);
    if (count > kMaxEntriesPerDirectory) {
      order = Switched(order);
      // Rewinds the two count bytes so the count is read again in the other order.
      stream.Skip(-2);
      count = ReadWord(stream, order);
      if (count > kMaxEntriesPerDirectory) return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
      // An entry a filtered read leaves out gets no tag at all: none of its value would be
      // loaded, and the request asks only for the tags it names.
      if (tag_filter != nullptr && !tag_filter->Contains(PeekTagNumber(stream, order))) {
        // Skipping the whole entry keeps the stream on the next entry's first byte, because
        // PeekTagNumber did not move it.
        stream.Skip(kEntrySize);
        continue;
      }
      TTifTag* tag = Tags.Add();
      tag->ReadEntry(file_name, stream, tag_filter, max_value_size, full_dng, value_stream,
                     base_offset, order, &walk);
      // A tag whose component count exceeds kMaxComponents is dropped, unless it is
      // ImageSourceData.
      if (tag->Components > kMaxComponents && tag->TagNumber != kTagImageSourceData) Tags.Remove(tag);
    }
    // If an entry read throws, this line is never reached, so next stays 0 and the caller's chain
    // ends.
    next = ReadDWord(stream, order);
    // Cleared first, so a directory read again keeps no thumbnail from before.
    ThumbDataStream.Clear();
    if (!skip_thumbnail && FindTag(kTagThumbnailOffset) != nullptr &&
        FindTag(kTagThumbnailLength) != nullptr)
      ReadThumbnail(&stream, &ThumbDataStream, base_offset, &walk);
  } catch (const EMorvaneError&) {
    // A damaged directory keeps the tags read so far.
  }

  const TTifTag* sub_ifds = FindTag(kTagSubIFDs);
  const int bytes_per_value = sub_ifds != nullptr ? BytesPerComponent(sub_ifds->DataFormat) : 0;
  // Sub-directories are followed only on an unlimited, unfiltered read (max_value_size of -1, no
  // filter) below the nesting limit, and only when SubIFDs has a value of a known format.
  if (sub_ifds == nullptr || sub_ifds->DataStream.Empty() || bytes_per_value == 0 ||
      max_value_size != -1 || tag_filter != nullptr || walk.nesting >= kMaxSubIFDNesting)
    return next;

  const int64_t saved = values.Position();
  const auto& offsets = sub_ifds->Bytes();
  const size_t n = offsets.size() / static_cast<size_t>(bytes_per_value);
  ++walk.nesting;
  // A spent directory budget stops both the offset list and each chain.
  for (size_t i = 0; i < n && walk.directories > 0; ++i) {
    uint32_t off = TByteView(offsets).LE32(4 * i).value_or(0);
    int chain = 0;
    while (off != 0 && walk.directories > 0) {
      ++chain;
      // Sub-directory offsets are absolute positions in the stream the values come from.
      values.Seek(off);
      TTifIFD* sub = SubIFDs.Add();
      // The values stream is also the stream the sub-directory's entries are read from, with a
      // base offset of 0.
      off = sub->ReadIFD(file_name, values, tag_filter, max_value_size, full_dng, &values, false, 0,
                         order, &walk);
      // A chain stops once it has read more than kMaxSubIFDChain directories, or when the next
      // offset falls outside the stream or lies before base_offset + 8.
      if (chain > kMaxSubIFDChain || off >= values.Size() || off < base_offset + 8) off = 0;
    }
  }
  --walk.nesting;
  // Restores the values stream so the caller continues from where it was.
  values.Seek(saved);
  return next;
}

bool TTifIFD::ReadThumbnail(TStream* stream, TMemoryStream* target, int64_t base_offset,
                            TWalkBudget* budget) {
  if (stream == nullptr || target == nullptr) return false;
  const TTifTag* offset_tag = FindTag(kTagThumbnailOffset);
  int64_t offset = 0;
  // The offset tag must have fewer than 64 components and hold a positive whole number.
  if (offset_tag == nullptr || offset_tag->Components >= 64 || !IntegerValue(*offset_tag, offset) ||
      offset <= 0)
    return false;
  const TTifTag* length_tag = FindTag(kTagThumbnailLength);
  int64_t length = 0;
  if (length_tag == nullptr || !IntegerValue(*length_tag, length)) return false;
  const int64_t position = base_offset + offset;
  // The thumbnail's position is offset plus base_offset. For example, with base 12, offset 100 and
  // length 5000, the bytes are 112 to 5111, so the stream must be at least 5112 bytes long.
  if (length <= 0 || position < 0 || position + length > stream->Size()) return false;
  // The bytes are charged before they are copied, so a budget that cannot pay copies nothing.
  if (budget != nullptr && !budget->Charge(length)) return false;
  stream->Seek(position);
  target->Clear();
  if (target->CopyFrom(*stream, length) == 0) return false;
  const TByteView head(target->Bytes());
  // Only data starting with a JPEG start marker or a TIFF byte-order mark is kept; anything else
  // leaves the target empty.
  const bool known = head.StartsWith("\xFF\xD8") || head.StartsWith("II") || head.StartsWith("MM");
  if (!known) {
    target->Clear();
    return false;
  }
  target->Seek(0);
  return true;
}

void TTifIFD::BuildStrips(const std::string& file_name) {
  // Reset first, so every early return leaves the directory with no strip table.
  Strips.reset();
  const TTifTag* planar = FindTag(kTagPlanarConfiguration);
  int64_t configuration = 1;
  // A missing PlanarConfiguration tag means 1; a non-numeric value or any value other than 1 or 2
  // builds nothing.
  if (planar != nullptr && !IntegerValue(*planar, configuration)) return;
  if (configuration != 1 && configuration != 2) return;
  const TTifTag* offsets = FindTag(kTagStripOffsets);
  const TTifTag* counts = nullptr;
  if (offsets != nullptr) {
    counts = FindTag(kTagStripByteCounts);
  } else {
    offsets = FindTag(kTagTileOffsets);
    // ImageDataType becomes tiled only here and is never set back to striped.
    if (offsets != nullptr) ImageDataType = tidtTiled;
    counts = FindTag(kTagTileByteCounts);
  }
  if (offsets == nullptr || counts == nullptr || offsets->Bytes().size() != counts->Bytes().size())
    return;
  const size_t size = offsets->Bytes().size();
  // The strip count is one per four bytes when the byte size is a multiple of 4, and one
  // otherwise. For example, 12 bytes give 3 strips, while 6 bytes give 1 strip read from the first
  // four bytes.
  const size_t k = size % 4 == 0 ? size / 4 : 1;
  Strips = std::make_unique<TTifTags>();
  Strips->FileName = file_name;
  const TByteView offset_bytes(offsets->Bytes());
  const TByteView count_bytes(counts->Bytes());
  for (size_t i = 0; i < k; ++i) {
    TTifTag* strip = Strips->Add();
    strip->TagNumber = offsets->TagNumber;
    // Each strip keeps its offset in ValueOffset and its byte count in Components, both read
    // little-endian; a read past the end gives 0.
    strip->ValueOffset = static_cast<int32_t>(offset_bytes.LE32(4 * i).value_or(0));
    strip->Components = static_cast<int32_t>(count_bytes.LE32(4 * i).value_or(0));
  }
}

void TTifIFD::Clear() {
  Tags.Clear();
  ThumbDataStream.Clear();
  CameraMake.clear();
  IFDType.clear();
}

// Strips are not copied, so a copy has no strip table until BuildStrips runs on it.
void TTifIFD::Assign(const TTifIFD& source) {
  if (&source == this) return;
  Name = source.Name;
  Tags.Assign(source.Tags);
  IFDType = source.IFDType;
  CameraMake = source.CameraMake;
  SubIFDs.Assign(source.SubIFDs);
  ImageDataType = source.ImageDataType;
  ThumbDataStream.Assign(source.ThumbDataStream);
}

}  // namespace morvane
