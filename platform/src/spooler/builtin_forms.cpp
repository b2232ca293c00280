// The standard forms of the spooler. Their order is fixed: a form's 1-based
// position is the paper code of the same paper (Letter 1, A4 9, ...). Sizes are
// in micrometres; the imageable area of a standard form is the whole sheet.
#include "spooler_world.h"

#include <iterator>

namespace platform::spooler {
namespace {

// Supplies the spooler's predefined paper forms from one constant table. Each row gives a name and
// two dimensions, and the builder turns the rows, in table order, into full form records with a
// size, an imageable rectangle and the built-in flag. A separate count for tests is taken from the
// same array, so the list and the count cannot drift apart. The table is a compile-time constant
// that nothing modifies, so both functions can be called from several threads at once and even
// during static initialization.
struct StandardForm {
  // Points at a string literal, which lives as long as the program, so the rows own nothing and
  // need no cleanup.
  const WCHAR* name;
  // Inch sizes are multiplied by 25400: Letter is 8.5 inches wide, which gives 215900. Metric
  // sizes are multiplied by 1000, so the 210 mm of A4 become 210000. Converting to the tenths of a
  // millimetre used by DEVMODE means dividing by 100, which is not always exact: the 98425 of
  // Envelope #9 gives 984.25.
  LONG width;
  // Not necessarily the longer side: Ledger is 431800 wide and 279400 long. Rows named Rotated
  // swap the two values of their base form, so A4 Rotated is 297000 by 210000, while rows named
  // Transverse keep them, so A4 Transverse stays 210000 by 297000.
  LONG length;
};

// New rows belong at the end. A row inserted after Legal would push A4 from position 9 to 10 and
// shift every later form with it. The two Reserved rows, 1 by 1 micrometre, hold positions 48 and
// 49 so that Letter Extra stays at 50; removing them would break the numbering. The trailing
// numbers are plain comments that the compiler does not check. Sizes are not unique: Letter,
// Letter Small, Note and Letter Transverse all measure 215900 by 279400, so a search by size alone
// cannot tell them apart.
constexpr StandardForm kStandardForms[] = {
    {TEXT("Letter"), 215900, 279400},                          // 1
    {TEXT("Letter Small"), 215900, 279400},                    // 2
    {TEXT("Tabloid"), 279400, 431800},                         // 3
    {TEXT("Ledger"), 431800, 279400},                          // 4
    {TEXT("Legal"), 215900, 355600},                           // 5
    {TEXT("Statement"), 139700, 215900},                       // 6
    {TEXT("Executive"), 184150, 266700},                       // 7
    {TEXT("A3"), 297000, 420000},                              // 8
    {TEXT("A4"), 210000, 297000},                              // 9
    {TEXT("A4 Small"), 210000, 297000},                        // 10
    {TEXT("A5"), 148000, 210000},                              // 11
    {TEXT("B4 (JIS)"), 257000, 364000},                        // 12
    {TEXT("B5 (JIS)"), 182000, 257000},                        // 13
    {TEXT("Folio"), 215900, 330200},                           // 14
    {TEXT("Quarto"), 215000, 275000},                          // 15
    {TEXT("10x14"), 254000, 355600},                           // 16
    {TEXT("11x17"), 279400, 431800},                           // 17
    {TEXT("Note"), 215900, 279400},                            // 18
    {TEXT("Envelope #9"), 98425, 225425},                      // 19
    {TEXT("Envelope #10"), 104775, 241300},                    // 20
    {TEXT("Envelope #11"), 114300, 263525},                    // 21
    {TEXT("Envelope #12"), 120650, 279400},                    // 22
    {TEXT("Envelope #14"), 127000, 292100},                    // 23
    {TEXT("C size sheet"), 431800, 558800},                    // 24
    {TEXT("D size sheet"), 558800, 863600},                    // 25
    {TEXT("E size sheet"), 863600, 1117600},                   // 26
    {TEXT("Envelope DL"), 110000, 220000},                     // 27
    {TEXT("Envelope C5"), 162000, 229000},                     // 28
    {TEXT("Envelope C3"), 324000, 458000},                     // 29
    {TEXT("Envelope C4"), 229000, 324000},                     // 30
    {TEXT("Envelope C6"), 114000, 162000},                     // 31
    {TEXT("Envelope C65"), 114000, 229000},                    // 32
    {TEXT("Envelope B4"), 250000, 353000},                     // 33
    {TEXT("Envelope B5"), 176000, 250000},                     // 34
    {TEXT("Envelope B6"), 176000, 125000},                     // 35
    {TEXT("Envelope"), 110000, 230000},                        // 36
    {TEXT("Envelope Monarch"), 98425, 190500},                 // 37
    {TEXT("6 3/4 Envelope"), 92075, 165100},                   // 38
    {TEXT("US Std Fanfold"), 377825, 279400},                  // 39
    {TEXT("German Std Fanfold"), 215900, 304800},              // 40
    {TEXT("German Legal Fanfold"), 215900, 330200},            // 41
    {TEXT("B4 (ISO)"), 250000, 353000},                        // 42
    {TEXT("Japanese Postcard"), 100000, 148000},               // 43
    {TEXT("9x11"), 228600, 279400},                            // 44
    {TEXT("10x11"), 254000, 279400},                           // 45
    {TEXT("15x11"), 381000, 279400},                           // 46
    {TEXT("Envelope Invite"), 220000, 220000},                 // 47
    {TEXT("Reserved48"), 1, 1},                                // 48
    {TEXT("Reserved49"), 1, 1},                                // 49
    {TEXT("Letter Extra"), 241300, 304800},                    // 50
    {TEXT("Legal Extra"), 241300, 381000},                     // 51
    {TEXT("Tabloid Extra"), 304800, 457200},                   // 52
    {TEXT("A4 Extra"), 235458, 322326},                        // 53
    {TEXT("Letter Transverse"), 215900, 279400},               // 54
    {TEXT("A4 Transverse"), 210000, 297000},                   // 55
    {TEXT("Letter Extra Transverse"), 241300, 304800},         // 56
    {TEXT("Super A"), 227000, 356000},                         // 57
    {TEXT("Super B"), 305000, 487000},                         // 58
    {TEXT("Letter Plus"), 215900, 322326},                     // 59
    {TEXT("A4 Plus"), 210000, 330000},                         // 60
    {TEXT("A5 Transverse"), 148000, 210000},                   // 61
    {TEXT("B5 (JIS) Transverse"), 182000, 257000},             // 62
    {TEXT("A3 Extra"), 322000, 445000},                        // 63
    {TEXT("A5 Extra"), 174000, 235000},                        // 64
    {TEXT("B5 (ISO) Extra"), 201000, 276000},                  // 65
    {TEXT("A2"), 420000, 594000},                              // 66
    {TEXT("A3 Transverse"), 297000, 420000},                   // 67
    {TEXT("A3 Extra Transverse"), 322000, 445000},             // 68
    {TEXT("Japanese Double Postcard"), 200000, 148000},        // 69
    {TEXT("A6"), 105000, 148000},                              // 70
    {TEXT("Japanese Envelope Kaku #2"), 240000, 332000},       // 71
    {TEXT("Japanese Envelope Kaku #3"), 216000, 277000},       // 72
    {TEXT("Japanese Envelope Chou #3"), 120000, 235000},       // 73
    {TEXT("Japanese Envelope Chou #4"), 90000, 205000},        // 74
    {TEXT("Letter Rotated"), 279400, 215900},                  // 75
    {TEXT("A3 Rotated"), 420000, 297000},                      // 76
    {TEXT("A4 Rotated"), 297000, 210000},                      // 77
    {TEXT("A5 Rotated"), 210000, 148000},                      // 78
    {TEXT("B4 (JIS) Rotated"), 364000, 257000},                // 79
    {TEXT("B5 (JIS) Rotated"), 257000, 182000},                // 80
    {TEXT("Japanese Postcard Rotated"), 148000, 100000},       // 81
    {TEXT("Double Japan Postcard Rotated"), 148000, 200000},   // 82
    {TEXT("A6 Rotated"), 148000, 105000},                      // 83
    {TEXT("Japan Envelope Kaku #2 Rotated"), 332000, 240000},  // 84
    {TEXT("Japan Envelope Kaku #3 Rotated"), 277000, 216000},  // 85
    {TEXT("Japan Envelope Chou #3 Rotated"), 235000, 120000},  // 86
    {TEXT("Japan Envelope Chou #4 Rotated"), 205000, 90000},   // 87
    {TEXT("B6 (JIS)"), 128000, 182000},                        // 88
    {TEXT("B6 (JIS) Rotated"), 182000, 128000},                // 89
    {TEXT("12x11"), 304932, 279521},                           // 90
    {TEXT("Japan Envelope You #4"), 105000, 235000},           // 91
    {TEXT("Japan Envelope You #4 Rotated"), 235000, 105000},   // 92
    {TEXT("PRC 16K"), 188000, 260000},                         // 93
    {TEXT("PRC 32K"), 130000, 184000},                         // 94
    {TEXT("PRC 32K(Big)"), 140000, 203000},                    // 95
    {TEXT("PRC Envelope #1"), 102000, 165000},                 // 96
    {TEXT("PRC Envelope #2"), 102000, 176000},                 // 97
    {TEXT("PRC Envelope #3"), 125000, 176000},                 // 98
    {TEXT("PRC Envelope #4"), 110000, 208000},                 // 99
    {TEXT("PRC Envelope #5"), 110000, 220000},                 // 100
    {TEXT("PRC Envelope #6"), 120000, 230000},                 // 101
    {TEXT("PRC Envelope #7"), 160000, 230000},                 // 102
    {TEXT("PRC Envelope #8"), 120000, 309000},                 // 103
    {TEXT("PRC Envelope #9"), 229000, 324000},                 // 104
    {TEXT("PRC Envelope #10"), 324000, 458000},                // 105
    {TEXT("PRC 16K Rotated"), 260000, 188000},                 // 106
    {TEXT("PRC 32K Rotated"), 184000, 130000},                 // 107
    {TEXT("PRC 32K(Big) Rotated"), 203000, 140000},            // 108
    {TEXT("PRC Envelope #1 Rotated"), 165000, 102000},         // 109
    {TEXT("PRC Envelope #2 Rotated"), 176000, 102000},         // 110
    {TEXT("PRC Envelope #3 Rotated"), 176000, 125000},         // 111
    {TEXT("PRC Envelope #4 Rotated"), 208000, 110000},         // 112
    {TEXT("PRC Envelope #5 Rotated"), 220000, 110000},         // 113
    {TEXT("PRC Envelope #6 Rotated"), 230000, 120000},         // 114
    {TEXT("PRC Envelope #7 Rotated"), 230000, 160000},         // 115
    {TEXT("PRC Envelope #8 Rotated"), 309000, 120000},         // 116
    {TEXT("PRC Envelope #9 Rotated"), 324000, 229000},         // 117
    {TEXT("PRC Envelope #10 Rotated"), 458000, 324000},        // 118
};

}  // namespace

// Builds a new vector on each call, so a caller may add, change or remove forms in its copy
// without affecting the table or later calls. Element i holds the form at position i + 1: A4 is at
// index 8, and code going from a paper code to an index must subtract one and reject zero first.
std::vector<Form> BuiltinForms() {
  std::vector<Form> forms;
  forms.reserve(std::size(kStandardForms));
  for (const StandardForm& f : kStandardForms) {
    // The initializers are positional, so their order must follow the members of Form. The
    // rectangle starts at 0, 0 and its right and bottom edges equal the width and length: A4 gets
    // a size of 210000 by 297000 and the rectangle 0, 0, 210000, 297000. FORM_BUILTIN marks the
    // entry as predefined, as opposed to a form added by a user or a printer.
    forms.push_back(Form{f.name, SIZEL{f.width, f.length}, RECTL{0, 0, f.width, f.length}, FORM_BUILTIN});
  }
  return forms;
}

}  // namespace platform::spooler

namespace platform::testing {
// Lets tests compare against the table's length without building the list. It has to be defined in
// the same source file as the table, because the unnamed namespace hides the array from other
// files. The result is the number of rows, at present 118, the two Reserved ones included, and it
// follows the table when rows are added.
std::size_t BuiltinFormCount() {
  return std::size(spooler::kStandardForms);
}
}  // namespace platform::testing
