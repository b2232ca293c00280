// The cover tables and the placement of their texts.
#include <string>
#include <vector>

#include "job/fax_cover.h"
#include "module_paths.h"

namespace {

using FaxWide = std::basic_string<WCHAR>;

// Row kinds of the tables beside the title text and the label.
enum : SHORT {
  // What kinds 4 and 8 stand for depends on the table: 4 is the company in the recipient table but
  // the sender's address in the sender table, and 8 is the recipient's number in one and the
  // sender's phone in the other. FaxRowText therefore switches on the table first and on the kind
  // second.
  kFaxKindName = 2,
  kFaxKindUrgency = 3,
  kFaxKindCompany = 4,
  kFaxKindReply = 5,
  kFaxKindSenderFax = 6,
  kFaxKindNumberLabel = 7,
  kFaxKindNumber = 8,
  kFaxKindSubject = 9,
  kFaxKindMessage = 10,
};

// Strings of the urgency and reply rows.
constexpr UINT kFaxStrUrgent = 1770;
constexpr UINT kFaxStrNormal = 1771;
constexpr UINT kFaxStrReply = 1772;
constexpr UINT kFaxStrNoReply = 1773;
constexpr int kFaxStringChars = 50;  // resource strings hold at most 49 characters

// A kind-8 text from this many ANSI bytes on is set smaller to fit its row.
constexpr size_t kFaxLongNumberBytes = 52;
// A line turned back into wide text takes at most this many bytes.
constexpr size_t kFaxLineBytes = 127;

// Rows: kind, string, font, centred, baseline, size, x, y, width, lines, spacing.
constexpr FaxLayoutRow kFaxEnd = {FAX_ROW_END, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Both rows are centred on their x, so x 1750 is a centre 175 mm from the left and not a left
// edge. Rows with one line leave the width at 0, because FaxCutLines is not run for them.
constexpr FaxLayoutRow kFaxTitle0[] = {
    {1, 1774, 1, 1, 0, 100, 1750, 518, 0, 1, 0},
    {0, 0, 1, 1, 0, 100, 1397, 518, 0, 1, 0},
    kFaxEnd,
};
constexpr FaxLayoutRow kFaxTitle1[] = {
    {1, 1775, 1, 1, 0, 100, 1750, 518, 0, 1, 0},
    {0, 0, 1, 1, 0, 100, 1715, 518, 0, 1, 0},
    kFaxEnd,
};
// This variant has the urgency and reply rows, kinds 3 and 5, which kFaxRecipient1 leaves out. The
// kind-4 row may take two lines of 40 bytes, 4 mm apart, so its second line stands at y 802, above
// the number row at 864.
constexpr FaxLayoutRow kFaxRecipient0[] = {
    {1, 1776, 1, 0, 0, 110, 350, 680, 0, 1, 0},
    {2, 0, 1, 0, 0, 145, 680, 669, 40, 1, 0},
    {3, 0, 1, 0, 0, 120, 1708, 676, 0, 1, 0},
    {4, 0, 1, 0, 0, 90, 680, 762, 40, 2, 40},
    {5, 0, 1, 1, 0, 90, 1750, 762, 0, 1, 0},
    {7, 1778, 1, 0, 0, 90, 350, 870, 0, 1, 0},
    {8, 0, 1, 0, 0, 120, 680, 864, 100, 1, 0},
    kFaxEnd,
};
constexpr FaxLayoutRow kFaxRecipient1[] = {
    {1, 1777, 1, 0, 0, 110, 350, 680, 0, 1, 0},
    {2, 0, 1, 0, 0, 145, 680, 669, 40, 1, 0},
    {4, 0, 1, 0, 0, 90, 680, 762, 40, 2, 40},
    {7, 1779, 1, 0, 0, 90, 350, 870, 0, 1, 0},
    {8, 0, 1, 0, 0, 120, 680, 864, 100, 1, 0},
    kFaxEnd,
};
// The address may fill five lines of 40 bytes: the last one lands at 1101 + 4 * 40 = 1261, still
// above the label at 1335. More lines or a wider spacing would need the rows below moved down.
constexpr FaxLayoutRow kFaxSender0[] = {
    {1, 1780, 1, 0, 0, 110, 350, 1021, 0, 1, 0},
    {2, 0, 1, 0, 0, 145, 680, 1010, 40, 1, 0},
    {4, 0, 1, 0, 0, 90, 680, 1101, 40, 5, 40},
    {1, 1782, 1, 0, 0, 90, 350, 1335, 0, 1, 0},
    {6, 0, 1, 0, 0, 140, 680, 1323, 30, 1, 0},
    {1, 1784, 1, 0, 0, 90, 350, 1418, 0, 1, 0},
    {8, 0, 1, 0, 0, 140, 680, 1406, 30, 1, 0},
    kFaxEnd,
};
constexpr FaxLayoutRow kFaxSender1[] = {
    {1, 1781, 1, 0, 0, 110, 350, 1021, 0, 1, 0},
    {2, 0, 1, 0, 0, 145, 680, 1010, 40, 1, 0},
    {4, 0, 1, 0, 0, 90, 680, 1101, 40, 5, 40},
    {1, 1783, 1, 0, 0, 90, 350, 1335, 0, 1, 0},
    {6, 0, 1, 0, 0, 140, 680, 1323, 30, 1, 0},
    {1, 1785, 1, 0, 0, 90, 350, 1418, 0, 1, 0},
    {8, 0, 1, 0, 0, 140, 680, 1406, 30, 1, 0},
    kFaxEnd,
};
constexpr FaxLayoutRow kFaxMessage0[] = {
    {1, 1786, 1, 0, 0, 100, 350, 1650, 0, 1, 0},
    {9, 0, 1, 0, 0, 130, 680, 1640, 40, 1, 0},
    {1, 1788, 1, 0, 0, 90, 350, 1744, 0, 1, 0},
    {10, 0, 1, 0, 0, 110, 680, 1744, 40, 16, 49},
    kFaxEnd,
};
constexpr FaxLayoutRow kFaxMessage1[] = {
    {1, 1787, 1, 0, 0, 100, 350, 1650, 0, 1, 0},
    {9, 0, 1, 0, 0, 130, 680, 1640, 40, 1, 0},
    {1, 1789, 1, 0, 0, 90, 350, 1744, 0, 1, 0},
    {10, 0, 1, 0, 0, 110, 680, 1744, 40, 16, 49},
    kFaxEnd,
};

// The first index is the FAX_TABLE_* value and the second the variant, so the order here has to
// follow that enum.
constexpr const FaxLayoutRow* kFaxTables[FAX_TABLES][2] = {
    {kFaxTitle0, kFaxTitle1},
    {kFaxRecipient0, kFaxRecipient1},
    {kFaxSender0, kFaxSender1},
    {kFaxMessage0, kFaxMessage1},
};

// A wide text of at most `limit` units (stops at the first zero).
FaxWide FaxField(const WCHAR* text, size_t limit) {
  // The limit is tested before the unit is read, so a field filled to its end without a zero is
  // not overrun.
  size_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  return FaxWide(text, n);
}

// A string that cannot be loaded gives an empty text, and FAX_LayoutCoverText then leaves the row
// out.
FaxWide FaxResourceString(UINT id) {
  WCHAR text[kFaxStringChars] = {};
  const int n = LoadStringW(UTIL_GetResourceModule(), id, text, kFaxStringChars);
  return n > 0 ? FaxWide(text, static_cast<size_t>(n)) : FaxWide();
}

// ANSI bytes back to wide text, at most `limit` wide units.
void FaxToWide(const std::string& bytes, WCHAR* out, int limit) {
  // With an explicit byte count MultiByteToWideChar writes no terminator, so one unit is held back
  // for it and set here. A failed conversion returns 0 and leaves an empty text.
  out[0] = 0;
  if (bytes.empty()) return;
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), out, limit - 1);
  out[n > 0 ? n : 0] = 0;
}

// The row's text for the recipient, or empty when the row is left out.
FaxWide FaxRowText(INT table, const FaxLayoutRow& row, const FaxRecipientRecord& recipient,
                   const FaxCoverSettings& cover, const FaxDialSettings& dial) {
  const FaxListEntry& entry = recipient.entry;
  // Labels are settled before the table is looked at, since they need nothing but their string.
  // The recipient table's kind-1 label therefore stays even when the sender's text stands in for
  // the recipient.
  if (row.kind == FAX_ROW_LABEL) return FaxResourceString(static_cast<UINT>(row.stringId));
  switch (table) {
    case FAX_TABLE_TITLE:
      return row.kind == FAX_ROW_TITLE_TEXT ? FaxField(cover.szTitle, 6) : FaxWide();
    case FAX_TABLE_RECIPIENT: {
      const bool senderAsRecipient = cover.wSenderAsRecipient == 1;
      const bool numberRow = row.kind == kFaxKindNumberLabel || row.kind == kFaxKindNumber;
      // With the sender as recipient just the name row remains beside the label, and its text
      // comes from the cover settings instead of the entry. An entry of kind 1 keeps its name but
      // loses both the number and the number's label.
      if (row.kind != kFaxKindName && senderAsRecipient) return FaxWide();
      if (numberRow && entry.wKind == 1) return FaxWide();
      switch (row.kind) {
        case kFaxKindName:
          return senderAsRecipient ? FaxField(cover.szRecipientName, 29) : FaxField(entry.szName, 41);
        case kFaxKindUrgency:
          // A value other than 1 or 2 yields an empty text, so the row is dropped; the reply row
          // works the same way.
          return cover.wUrgency == 1   ? FaxResourceString(kFaxStrUrgent)
                 : cover.wUrgency == 2 ? FaxResourceString(kFaxStrNormal)
                                       : FaxWide();
        case kFaxKindCompany: return FaxField(entry.szCompany, 83);
        case kFaxKindReply:
          return cover.wReply == 1   ? FaxResourceString(kFaxStrReply)
                 : cover.wReply == 2 ? FaxResourceString(kFaxStrNoReply)
                                     : FaxWide();
        case kFaxKindNumberLabel: return FaxResourceString(static_cast<UINT>(row.stringId));
        case kFaxKindNumber: {
          FaxWide number;
          // A prefix is added just when the setting is 1, and the entry chooses which: 2 takes the
          // first prefix, 1 the second, another value none. With first prefix "9", wPrefix 2 and
          // number "5551234" the row reads "95551234".
          if (cover.wWithPrefix == 1) {
            if (entry.wPrefix == 2) number = FaxField(dial.szFirstPrefix, 6);
            if (entry.wPrefix == 1) number = FaxField(dial.szSecondPrefix, 6);
          }
          return number + FaxField(entry.szNumber, 129);
        }
        default: return FaxWide();
      }
    }
    case FAX_TABLE_SENDER:
      switch (row.kind) {
        case kFaxKindName: return FaxField(cover.szSenderName, 41);
        case kFaxKindCompany: return FaxField(cover.szSenderAddress, 209);
        case kFaxKindSenderFax: return FaxField(cover.szSenderFax, 31);
        case kFaxKindNumber: return FaxField(cover.szSenderPhone, 31);
        default: return FaxWide();
      }
    case FAX_TABLE_MESSAGE:
      if (row.kind == kFaxKindSubject) return FaxField(recipient.szFirstText, 41);
      if (row.kind == kFaxKindMessage) return FaxField(recipient.szSecondText, 671);
      return FaxWide();
    default: return FaxWide();
  }
}

// Cuts the ANSI text into at most `maxLines` lines of at most `width` bytes:
// CR LF ends a line and is dropped, a DBCS pair is never split.
std::vector<std::string> FaxCutLines(const std::string& text, size_t width, size_t maxLines) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size() && lines.size() < maxLines) {
    std::string line;
    // The line end is tested before the width, so a CR LF right after a full line closes that line
    // and adds no blank one. "A", CR LF, CR LF, "B" gives three lines with an empty one in the
    // middle. Text left over after maxLines is dropped.
    while (pos < text.size()) {
      if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
        pos += 2;
        break;
      }
      // A lead byte that is the last byte of the text has no partner and is taken as a single
      // byte.
      const bool pair = IsDBCSLeadByte(static_cast<BYTE>(text[pos])) && pos + 1 < text.size();
      const size_t take = pair ? 2 : 1;
      // A character wider than the whole row still goes on a line of its own.
      if (line.size() + take > width && !line.empty()) break;
      line.append(text, pos, take);
      pos += take;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// One point (0.1 point units) in 0.1 mm, as the placement computes it.
double FaxPointsToTenthMm(SHORT size) {
  // The result is in millimetres: size 100 is 10 point, about 3.53 mm. The callers multiply by 10
  // to reach the 0.1 mm of the items.
  return size / 10.0 * 25.4 / 72.0;
}

}  // namespace

const FaxLayoutRow* FAX_GetLayoutTable(INT table, INT variant) {
  if (table < 0 || table >= FAX_TABLES) return nullptr;
  return kFaxTables[table][variant != 0 ? 1 : 0];
}

INT FAX_LayoutCoverText(const FaxRecipientRecord* recipient, const FaxCoverSettings* cover,
                        const FaxDialSettings* dial, FaxTextItem* items) {
  if (recipient == nullptr || cover == nullptr || dial == nullptr || items == nullptr) return -1;
  const INT variant = cover->wCoverType != 0 ? 1 : 0;
  INT count = 0;
  for (INT table = 0; table < FAX_TABLES; ++table) {
    for (const FaxLayoutRow* row = FAX_GetLayoutTable(table, variant); row->kind != FAX_ROW_END; ++row) {
      const FaxWide text = FaxRowText(table, *row, *recipient, *cover, *dial);
      // A row without text uses up no item, and the others do not move, because each row has its
      // own fixed position.
      if (text.empty()) continue;
      const std::string ansi = FAX_ToAnsi(text.data(), text.size());
      SHORT size = row->size;
      // Taking a byte as half the type size wide, this picks the size at which the text is 107 mm
      // long; 0.3527 is one point in millimetres. 52 bytes give 116, just under the recipient
      // row's 120, and 100 bytes give 60.
      if (row->kind == kFaxKindNumber && ansi.size() >= kFaxLongNumberBytes)
        size = static_cast<SHORT>(static_cast<INT>(107.0 / static_cast<double>(ansi.size()) * 2.0 /
                                                   0.35277777777777775 * 10.0));
      std::vector<std::string> lines;
      // The empty string is a placeholder that makes the loop below run once; a one-line row takes
      // its text from the wide original, not from this list.
      if (row->maxLines < 2) {
        lines.push_back(std::string());
      } else {
        lines = FaxCutLines(ansi, static_cast<size_t>(row->lineWidth > 0 ? row->lineWidth : 1),
                            static_cast<size_t>(row->maxLines));
      }
      // Variant 0 with all rows filled comes to 2 + 8 + 11 + 19 = 40 items, exactly FAX_MAX_ITEMS.
      // A further row or line in the tables needs a larger limit, or the end of the message is cut
      // off.
      for (size_t k = 0; k < lines.size() && count < FAX_MAX_ITEMS; ++k) {
        FaxTextItem& item = items[count];
        if (row->maxLines < 2) {
          lstrcpynW(item.text, text.c_str(), FAX_ITEM_CHARS);
        } else {
          FaxToWide(lines[k].substr(0, kFaxLineBytes), item.text, FAX_ITEM_CHARS);
        }
        // The bytes are counted again from the item, since the copy above may have cut the text to
        // 129 characters and x has to suit what is printed.
        const size_t lineBytes = row->maxLines < 2 ? FAX_ToAnsi(item.text, FAX_ITEM_CHARS).size() : lines[k].size();
        INT x = row->x;
        // The line moves left by half a type size per byte: 10 bytes at size 100 move x by 176,
        // from 1750 to 1574.
        if (row->centred == 1)
          x -= static_cast<INT>(FaxPointsToTenthMm(size) * (static_cast<double>(lineBytes) * 0.5) * 10.0);
        INT y = row->y + static_cast<INT>(k) * row->lineSpacing;
        // The ascent is taken as 0.86 of the type size, 30 units at size 100; y grows down the
        // page, so subtracting moves the text up.
        if (row->baseline == 2) y -= static_cast<INT>(FaxPointsToTenthMm(size) * 0.86 * 10.0);
        item.x = static_cast<SHORT>(x);
        item.y = static_cast<SHORT>(y);
        item.size = size;
        item.fontSelector = row->fontSelector;
        ++count;
      }
    }
  }
  return count;
}
