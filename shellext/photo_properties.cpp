/*
 * Reads camera and shot properties of an image from a stream into a TPhotoProperties, holding the
 * request lock. ReadPhotoProperties opens a TTif over the stream with a tag filter made of the
 * info tip's tags plus orientation, both date tags and flash. Each field then passes through
 * helpers that turn one tag's value into a checked number, text or date. A value that is missing,
 * malformed or out of range leaves only its own field empty. Only a stream that cannot be opened
 * as an image throws.
 */
#include "shellext/photo_properties.h"

#include <cmath>
#include <limits>

#include "metadata/tag_numbers.h"
#include "metadata/tif_reader.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "presentation/image_dimensions.h"
#include "presentation/info_tip.h"
#include "presentation/tag_queries.h"
#include "shellext/request_lock.h"

namespace morvane {

namespace {


std::optional<int64_t> IntegerText(std::string_view text) {
  int64_t number = 0;
  // Empty text gives nothing at once; otherwise the trimmed text must be accepted by
  // TryStrToInt64.
  if (text.empty() || !TryStrToInt64(Trim(text), number)) return std::nullopt;
  return number;
}

// A tag's single value as a number: numbers as they are, texts of a whole number or of a
// fraction "n/d" (short values and special rationals arrive as text).
std::optional<double> NumberOf(const TTif& tif, int tag_number) {
  const TTifTag* tag = tif.FindTag(tag_number, ikAll);
  if (tag == nullptr) return std::nullopt;
  const TValue value = tag->GetValue();
  if (value.IsNumber()) return value.AsFloat();
  if (!value.IsText()) return std::nullopt;
  const std::string& text = value.Text();
  // "1/250" gives 0.004 and "10" gives 10, while "5/0" or "1/x" gives nothing.
  const size_t slash = text.find('/');
  if (slash == std::string::npos) {
    const auto whole = IntegerText(text);
    return whole ? std::optional<double>(static_cast<double>(*whole)) : std::nullopt;
  }
  const auto numerator = IntegerText(std::string_view(text).substr(0, slash));
  const auto denominator = IntegerText(std::string_view(text).substr(slash + 1));
  if (!numerator || !denominator || *denominator == 0) return std::nullopt;
  return static_cast<double>(*numerator) / static_cast<double>(*denominator);
}

std::optional<double> PositiveFloat(const TTif& tif, int tag_number) {
  const auto number = NumberOf(tif, tag_number);
  // NaN, infinities, zero and negatives are refused, so an f-number, exposure time or focal length
  // of 0 reads as unknown.
  if (!number || !std::isfinite(*number) || *number <= 0) return std::nullopt;
  return number;
}

// Bounds the number to low up to T's maximum before narrowing, so the cast cannot wrap. An ISO of
// 70000 exceeds uint16_t and gives nothing.
template <class T>
std::optional<T> WholeNumber(std::optional<int64_t> number, int64_t low) {
  if (!number || *number < low || *number > std::numeric_limits<T>::max()) return std::nullopt;
  return static_cast<T>(*number);
}

std::optional<int64_t> IntegerOf(const TTif& tif, int tag_number) {
  const auto number = NumberOf(tif, tag_number);
  // Only whole values are accepted (3.5 gives nothing), with magnitudes up to 1e15, well inside
  // int64_t, so the cast is exact.
  if (!number || *number != std::floor(*number) || std::fabs(*number) > 1e15) return std::nullopt;
  return static_cast<int64_t>(*number);
}

std::string TextOf(const TTif& tif, int tag_number) {
  const TTifTag* tag = tif.FindTag(tag_number, ikAll);
  if (tag == nullptr) return {};
  const TValue value = tag->GetValue();
  return value.IsText() ? Trim(value.Text()) : std::string();
}

// "yyyy:mm:dd hh:nn:ss", as the camera wrote it; nothing for any other text or an impossible date.
std::optional<TDateTime> ExifDateTime(std::string_view text) {
  // Fields sit in fixed columns with separators at 4, 7, 10, 13 and 16. Text after the 19th
  // character is ignored, and years before 1601 are refused.
  if (text.size() < 19) return std::nullopt;
  const auto field = [&](size_t at, size_t length) { return IntegerText(text.substr(at, length)); };
  if (text[4] != ':' || text[7] != ':' || text[10] != ' ' || text[13] != ':' || text[16] != ':') return std::nullopt;
  const auto year = field(0, 4), month = field(5, 2), day = field(8, 2);
  const auto hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (*year < 1601 || *month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour < 0 || *hour > 23 ||
      *minute < 0 || *minute > 59 || *second < 0 || *second > 59)
    return std::nullopt;
  return TDateTime{*year, static_cast<int>(*month), static_cast<int>(*day),
                   static_cast<int>(*hour), static_cast<int>(*minute), static_cast<int>(*second)};
}

}  // namespace

TPhotoProperties ReadPhotoProperties(TStream& stream, const std::string& type_name) {
  TLockGuard guard(RequestLock());
  TTagFilter filter{kTagOrientation, kTagDateTime, kTagDateTimeOriginal, kTagFlash};
  for (int tag : InfoTipTags()) filter.Add(tag);
  TTif tif;
  tif.TagFilter = &filter;
  tif.FileName = type_name;
  tif.FullDng = false;
  if (!tif.Open(stream, true, false)) throw EMorvaneError("The stream holds no readable image");

  TPhotoProperties properties;
  properties.CameraMaker = TextOf(tif, kTagMake);
  properties.CameraModel = TextOf(tif, kTagModel);
  properties.LensModel = Trim(GetLensInfo(tif));
  properties.DateTaken = ExifDateTime(TextOf(tif, kTagDateTimeOriginal));
  // The original capture time wins; the general date and time is used only when that is missing or
  // malformed.
  if (!properties.DateTaken) properties.DateTaken = ExifDateTime(TextOf(tif, kTagDateTime));
  properties.FNumber = PositiveFloat(tif, kTagFNumber);
  properties.ExposureTime = PositiveFloat(tif, kTagExposureTime);
  properties.FocalLength = PositiveFloat(tif, kTagFocalLength);
  // GetISO yields text, which must be a whole number from 1 to 65535.
  properties.ISOSpeed = WholeNumber<uint16_t>(IntegerText(GetISO(tif)), 1);
  properties.Flash = WholeNumber<uint8_t>(IntegerOf(tif, kTagFlash), 0);
  properties.Orientation = WholeNumber<uint16_t>(IntegerOf(tif, kTagOrientation), 1);
  // Only orientations 1 to 8 are kept.
  if (properties.Orientation && *properties.Orientation > 8) properties.Orientation.reset();
  const std::string dimensions = ComputeImgDimensions(tif);
  // A text such as "4000x3000" is split at the first x. Both sides must be at least 1, or neither
  // is kept, so a half-read size never shows.
  if (const size_t x = dimensions.find('x'); x != std::string::npos) {
    properties.Width = WholeNumber<uint32_t>(IntegerText(std::string_view(dimensions).substr(0, x)), 1);
    properties.Height = WholeNumber<uint32_t>(IntegerText(std::string_view(dimensions).substr(x + 1)), 1);
    if (!properties.Width || !properties.Height) {
      properties.Width.reset();
      properties.Height.reset();
    }
  }
  return properties;
}

}  // namespace morvane
