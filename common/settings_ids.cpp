// The setting identifier table, written once as runs of settings and expanded at
// compile time into the rows of the wide-character and the ANSI layout.
#include "settings_ids.h"

#include <array>
#include <cstddef>

// The table's offsets in block 0 are those of the device mode and of the two
// font records inside the private part.
static_assert(sizeof(DEVMODEW) == 220);
static_assert(offsetof(DEVMODEW, dmOrientation) == 76 && offsetof(DEVMODEW, dmPrintQuality) == 90);
static_assert(offsetof(DEVMODEW, dmYResolution) == 96 && offsetof(DEVMODEW, dmFormName) == 102);
static_assert(offsetof(DEVMODEW, dmICMMethod) == 188);
static_assert(sizeof(LOGFONTW) == DMA_FONT_RECORD_SIZE);
static_assert(offsetof(LOGFONTW, lfWidth) == 4 && offsetof(LOGFONTW, lfEscapement) == 8);
static_assert(offsetof(LOGFONTW, lfOrientation) == 12 && offsetof(LOGFONTW, lfWeight) == 16);
static_assert(offsetof(LOGFONTW, lfItalic) == 20 && offsetof(LOGFONTW, lfPitchAndFamily) == 27);
static_assert(offsetof(LOGFONTW, lfFaceName) == 28);

namespace {

// One run: consecutive identifiers of one type whose offsets advance by a fixed
// step (0 for a single setting, and for flags, whose run shares one word).
// Capacities are the bytes of a text field; each layout has its own columns.
struct IdRun {
  WORD first;
  WORD last;
  BYTE block;
  BYTE type;
  BYTE reported;
  WORD offset;
  WORD step;
  WORD capacity;
  WORD ansiOffset;
  WORD ansiStep;
  WORD ansiCapacity;
};

// clang-format off
constexpr IdRun kRuns[] = {
  // first last blk type rep offset step cap  ansi step cap
  {1,    1,    0, 6, 0,  0,    0, 64,   0,   0, 32},   // dmDeviceName
  {2,    5,    0, 3, 0,  64,   2, 0,    32,  2, 0},    // dmSpecVersion, dmDriverVersion, dmSize, dmDriverExtra
  {6,    6,    0, 5, 0,  72,   0, 0,    40,  0, 0},    // dmFields
  {7,    13,   0, 2, 0,  76,   2, 0,    44,  2, 0},    // dmOrientation ... dmDefaultSource
  {14,   14,   0, 5, 0,  90,   0, 0,    58,  0, 0},    // dmPrintQuality and dmYResolution together
  {15,   16,   0, 2, 0,  92,   2, 0,    60,  2, 0},    // dmColor, dmDuplex
  {17,   18,   0, 2, 0,  98,   2, 0,    66,  2, 0},    // dmTTOption, dmCollate
  {19,   19,   0, 6, 0,  102,  0, 64,   70,  0, 32},   // dmFormName
  {20,   20,   0, 2, 0,  90,   0, 0,    58,  0, 0},    // dmPrintQuality
  {21,   21,   0, 2, 0,  96,   0, 0,    64,  0, 0},    // dmYResolution
  {22,   25,   0, 5, 0,  188,  4, 0,    124, 4, 0},    // dmICMMethod, dmICMIntent, dmMediaType, dmDitherType
  {257,  257,  0, 3, 0,  220,  0, 0,    148, 0, 0},    // data version
  {258,  258,  0, 3, 0,  222,  0, 0,    150, 0, 0},    // driver version
  {259,  259,  0, 6, 0,  224,  0, 64,   152, 0, 32},   // model name
  {260,  261,  0, 5, 0,  288,  4, 0,    184, 4, 0},    // whole flag words of 1281-1312 and 1313-1344
  {262,  263,  0, 3, 0,  296,  2, 0,    192, 2, 0},
  {264,  264,  0, 8, 3,  300,  0, 0,    196, 0, 0},
  {265,  266,  0, 3, 0,  302,  2, 0,    197, 2, 0},
  {267,  267,  0, 8, 3,  308,  0, 0,    203, 0, 0},
  {268,  269,  0, 3, 0,  310,  2, 0,    204, 2, 0},
  {270,  270,  0, 8, 3,  316,  0, 0,    210, 0, 0},    // colour mode
  {271,  271,  0, 3, 0,  318,  0, 0,    211, 0, 0},
  {272,  272,  0, 8, 3,  321,  0, 0,    214, 0, 0},
  {273,  273,  0, 5, 0,  324,  0, 0,    215, 0, 0},
  {274,  285,  0, 2, 0,  328,  2, 0,    219, 2, 0},
  {286,  288,  0, 8, 3,  372,  1, 0,    260, 1, 0},
  {291,  295,  0, 8, 3,  375,  1, 0,    263, 1, 0},    // 295 edge value of the staple and punch positions
  {296,  296,  0, 3, 0,  380,  0, 0,    268, 0, 0},
  {297,  297,  0, 6, 0,  382,  0, 66,   270, 0, 33},   // watermark name
  {298,  298,  0, 6, 0,  382,  0, 66,   270, 0, 33},   // watermark name, second identifier
  {299,  299,  0, 6, 0,  448,  0, 130,  303, 0, 65},   // watermark text
  {300,  300,  0, 8, 3,  578,  0, 0,    368, 0, 0},
  {301,  301,  0, 5, 0,  580,  0, 0,    369, 0, 0},
  {302,  302,  0, 8, 3,  584,  0, 0,    373, 0, 0},
  {303,  303,  0, 3, 0,  586,  0, 0,    374, 0, 0},
  {304,  304,  0, 9, 0,  588,  0, 92,   376, 0, 50},   // watermark font, whole record
  {305,  305,  0, 6, 0,  616,  0, 64,   394, 0, 32},   // lfFaceName
  {306,  306,  0, 10, 0, 588,  0, 0,    376, 0, 0},    // lfHeight
  {307,  307,  0, 10, 0, 604,  0, 0,    384, 0, 0},    // lfWeight
  {308,  308,  0, 8, 0,  608,  0, 0,    386, 0, 0},    // lfItalic
  {309,  310,  0, 10, 0, 596,  4, 0,    380, 2, 0},    // lfEscapement, lfOrientation
  {311,  311,  0, 10, 0, 596,  0, 0,    380, 0, 0},    // watermark angle
  {312,  318,  0, 8, 0,  609,  1, 0,    387, 1, 0},    // lfUnderline ... lfPitchAndFamily
  {319,  319,  0, 10, 0, 592,  0, 0,    378, 0, 0},    // lfWidth
  {320,  323,  0, 8, 3,  680,  1, 0,    426, 1, 0},    // 320 staple
  {324,  324,  0, 3, 0,  684,  0, 0,    430, 0, 0},
  {325,  325,  0, 8, 3,  686,  0, 0,    432, 0, 0},
  {326,  327,  0, 3, 0,  688,  2, 0,    433, 2, 0},    // 326 staple position code
  {328,  328,  0, 8, 3,  692,  0, 0,    437, 0, 0},
  {329,  329,  0, 6, 0,  693,  0, 49,   438, 0, 49},   // single-byte text
  {330,  332,  0, 8, 3,  742,  1, 0,    487, 1, 0},    // 332 banner
  {333,  333,  0, 3, 0,  746,  0, 0,    490, 0, 0},
  {334,  336,  0, 8, 3,  748,  1, 0,    492, 1, 0},    // 334 job type
  {338,  338,  0, 6, 0,  752,  0, 18,   495, 0, 9},
  {339,  339,  0, 8, 3,  770,  0, 0,    504, 0, 0},
  {340,  340,  0, 6, 0,  772,  0, 18,   505, 0, 9},
  {341,  343,  0, 8, 3,  790,  1, 0,    514, 1, 0},    // 341 punch
  {344,  344,  0, 3, 0,  794,  0, 0,    517, 0, 0},    // punch position code
  {345,  345,  0, 8, 3,  796,  0, 0,    519, 0, 0},
  {346,  346,  0, 8, 0,  797,  0, 0,    520, 0, 0},
  {348,  351,  0, 3, 0,  798,  2, 0,    521, 2, 0},
  {352,  356,  0, 3, 0,  806,  2, 0,    529, 2, 0},
  {357,  357,  0, 9, 0,  816,  0, 92,   539, 0, 50},   // second font, whole record
  {358,  358,  0, 6, 0,  844,  0, 64,   557, 0, 32},   // lfFaceName
  {359,  359,  0, 10, 0, 816,  0, 0,    539, 0, 0},    // lfHeight
  {360,  360,  0, 10, 0, 832,  0, 0,    547, 0, 0},    // lfWeight
  {361,  361,  0, 8, 0,  836,  0, 0,    549, 0, 0},    // lfItalic
  {362,  363,  0, 10, 0, 824,  4, 0,    543, 2, 0},    // lfEscapement, lfOrientation
  {364,  364,  0, 10, 0, 824,  0, 0,    543, 0, 0},    // second font angle
  {365,  371,  0, 8, 0,  837,  1, 0,    550, 1, 0},    // lfUnderline ... lfPitchAndFamily
  {372,  372,  0, 10, 0, 820,  0, 0,    541, 0, 0},    // lfWidth
  {373,  373,  0, 5, 0,  908,  0, 0,    589, 0, 0},
  {374,  375,  0, 6, 0,  930,  258, 258, 610, 129, 129},  // settings exchange file path, one-time data file path
  {376,  377,  0, 8, 3,  1446, 1, 0,    868, 1, 0},
  {379,  379,  0, 8, 3,  1448, 0, 0,    870, 0, 0},
  {380,  380,  0, 3, 0,  1450, 0, 0,    871, 0, 0},
  {381,  383,  0, 8, 3,  1452, 1, 0,    873, 1, 0},
  {384,  385,  0, 3, 0,  1456, 2, 0,    876, 2, 0},
  {386,  387,  0, 8, 3,  1460, 1, 0,    880, 1, 0},
  {388,  388,  0, 3, 0,  306,  0, 0,    201, 0, 0},
  {389,  389,  0, 3, 0,  314,  0, 0,    208, 0, 0},
  {390,  390,  0, 8, 3,  320,  0, 0,    213, 0, 0},
  {391,  391,  0, 8, 3,  352,  0, 0,    243, 0, 0},
  {392,  392,  0, 5, 0,  356,  0, 0,    244, 0, 0},
  {393,  393,  0, 5, 0,  356,  0, 0,    244, 0, 0},
  {394,  395,  0, 5, 0,  356,  4, 0,    244, 4, 0},
  {396,  396,  0, 5, 0,  360,  0, 0,    248, 0, 0},
  {397,  398,  0, 5, 0,  360,  4, 0,    248, 4, 0},
  {399,  399,  0, 5, 0,  364,  0, 0,    252, 0, 0},
  {400,  401,  0, 5, 0,  364,  4, 0,    252, 4, 0},
  {402,  402,  0, 5, 0,  368,  0, 0,    256, 0, 0},
  {403,  403,  0, 5, 0,  368,  0, 0,    256, 0, 0},
  {404,  406,  0, 8, 3,  912,  1, 0,    593, 1, 0},
  {407,  410,  0, 3, 0,  916,  2, 0,    596, 2, 0},
  {411,  411,  0, 3, 0,  926,  0, 0,    606, 0, 0},
  {412,  413,  0, 8, 3,  924,  1, 0,    604, 1, 0},
  {414,  414,  0, 3, 0,  928,  0, 0,    608, 0, 0},
  {435,  436,  0, 6, 0,  1462, 10, 10,  882, 5, 5},
  {437,  447,  0, 8, 0,  1482, 1, 0,    892, 1, 0},
  {448,  450,  0, 8, 0,  1493, 1, 0,    903, 1, 0},
  {451,  452,  0, 8, 0,  1500, 1, 0,    906, 1, 0},
  {453,  453,  0, 3, 0,  1502, 0, 0,    908, 0, 0},
  {454,  455,  0, 8, 0,  1506, 1, 0,    912, 1, 0},
  {456,  456,  0, 8, 3,  1504, 0, 0,    910, 0, 0},
  {457,  457,  0, 8, 0,  1505, 0, 0,    911, 0, 0},
  {458,  458,  0, 8, 0,  1508, 0, 0,    914, 0, 0},
  {459,  459,  0, 8, 0,  1509, 0, 0,    915, 0, 0},
  {460,  461,  0, 2, 0,  1510, 2, 0,    916, 2, 0},
  {462,  462,  0, 5, 0,  1516, 0, 0,    920, 0, 0},    // whole flag word of 1345-1376
  {463,  466,  0, 8, 0,  1524, 8, 0,    924, 1, 0},
  {467,  467,  0, 8, 0,  1549, 0, 0,    928, 0, 0},
  {468,  470,  0, 3, 0,  1556, 2, 0,    929, 2, 0},
  {1281, 1283, 0, 1, 0,  288,  0, 0,    184, 0, 0},
  {1284, 1284, 0, 1, 5,  288,  0, 0,    184, 0, 0},
  {1285, 1295, 0, 1, 0,  288,  0, 0,    184, 0, 0},
  {1296, 1302, 0, 1, 8,  288,  0, 0,    184, 0, 0},
  {1303, 1312, 0, 1, 0,  288,  0, 0,    184, 0, 0},
  {1313, 1321, 0, 1, 0,  292,  0, 0,    188, 0, 0},
  {1322, 1322, 0, 1, 3,  292,  0, 0,    188, 0, 0},
  {1323, 1331, 0, 1, 0,  292,  0, 0,    188, 0, 0},
  {1332, 1332, 0, 1, 3,  292,  0, 0,    188, 0, 0},
  {1333, 1344, 0, 1, 0,  292,  0, 0,    188, 0, 0},    // 1335 fonttype
  {1345, 1376, 0, 1, 0,  1516, 0, 0,    920, 0, 0},
  {1793, 1794, 1, 3, 0,  0,    2, 0,    0,   2, 0},    // 1793 extension block version
  {1795, 1795, 1, 6, 0,  4,    0, 258,  4,   0, 129},
  {1796, 1796, 1, 3, 0,  262,  0, 0,    133, 0, 0},
  {1797, 1797, 1, 6, 0,  264,  0, 82,   135, 0, 41},
  {1798, 1798, 1, 6, 0,  346,  0, 166,  176, 0, 83},
  {1799, 1799, 1, 6, 0,  512,  0, 522,  259, 0, 261},
  {1800, 1804, 1, 3, 0,  1034, 2, 0,    520, 2, 0},
  {1805, 1805, 1, 6, 0,  1044, 0, 10,   530, 0, 5},
  {1806, 1806, 1, 6, 0,  1054, 0, 58,   535, 0, 29},
  {1807, 1812, 1, 3, 0,  1112, 2, 0,    564, 2, 0},
  {1813, 1813, 1, 6, 0,  1124, 0, 10,   576, 0, 5},
  {1814, 1815, 1, 3, 0,  1134, 2, 0,    581, 2, 0},
  {1816, 1816, 1, 6, 0,  1138, 0, 120,  585, 0, 60},
  {1817, 1818, 1, 6, 0,  1258, 42, 42,  645, 21, 21},
  {1819, 1820, 1, 6, 0,  1342, 82, 82,  687, 41, 41},
  {1821, 1821, 1, 6, 0,  1506, 0, 418,  769, 0, 209},
  {1822, 1823, 1, 6, 0,  1924, 62, 62,  978, 31, 31},
  {1824, 1824, 1, 3, 0,  2048, 0, 0,    1040, 0, 0},
  {1825, 1828, 1, 4, 0,  2052, 4, 0,    1042, 4, 0},
  {1829, 1829, 1, 6, 0,  2072, 0, 256,  1058, 0, 128},
  {1830, 1830, 1, 6, 0,  2328, 0, 258,  1186, 0, 129},
  {1831, 1831, 1, 6, 0,  2586, 0, 50,   1315, 0, 25},
  {1832, 1833, 1, 6, 0,  2636, 258, 258, 1340, 129, 129},
  {1834, 1853, 1, 3, 0,  3152, 2, 0,    1598, 2, 0},
  {1854, 1854, 1, 6, 0,  3196, 0, 2,    1638, 0, 1},
  {1855, 1855, 1, 5, 0,  3200, 0, 0,    1639, 0, 0},
  {1856, 1856, 1, 3, 0,  3204, 0, 0,    1643, 0, 0},
  {1857, 1857, 1, 6, 0,  3206, 0, 522,  1645, 0, 261},
  {1858, 1858, 1, 6, 0,  3732, 0, 58,   1906, 0, 29},
  {1859, 1860, 1, 3, 0,  3790, 2, 0,    1935, 2, 0},
  {1861, 1861, 1, 8, 0,  3800, 0, 0,    1939, 0, 0},
  {1862, 1862, 1, 8, 0,  3808, 0, 0,    1940, 0, 0},
  {1863, 1864, 1, 2, 0,  3816, 2, 0,    1941, 2, 0},   // custom paper width, custom paper length
  {1865, 1865, 1, 6, 0,  3824, 0, 58,   1945, 0, 29},
  {4097, 4128, 2, 1, 0,  8,    0, 0,    6,    0, 0},   // option flags
  {4129, 4160, 2, 1, 0,  4444, 0, 0,    2403, 0, 0},
  {4353, 4355, 2, 8, 0,  3048, 1, 0,    1677, 1, 0},   // 4355 Option_MemorySelect
  {4356, 4358, 2, 8, 0,  4428, 1, 0,    2391, 1, 0},   // Paper_Setting, Option_InTray, Paper_Switch_8K16K
  {4359, 4359, 2, 8, 0,  4436, 0, 0,    2398, 0, 0},   // Option_Finisher
  {4360, 4360, 2, 8, 0,  4448, 0, 0,    2407, 0, 0},
  {4361, 4361, 2, 8, 0,  4449, 0, 0,    2408, 0, 0},
  {4362, 4362, 2, 8, 0,  4460, 0, 0,    2415, 0, 0},
  {4363, 4363, 2, 8, 0,  3032, 0, 0,    1664, 0, 0},   // Punch_Hole
  {4364, 4364, 2, 3, 0,  3040, 0, 0,    1671, 0, 0},
  {4365, 4365, 2, 3, 0,  888,  0, 0,    450,  0, 0},
  {4366, 4366, 2, 3, 0,  4736, 0, 0,    2644, 0, 0},
  {4367, 4367, 2, 8, 0,  4738, 0, 0,    2646, 0, 0},
  {4368, 4368, 2, 8, 0,  5304, 0, 0,    2962, 0, 0},
  {4609, 4640, 2, 1, 0,  2988, 0, 0,    1638, 0, 0},
  {5121, 5121, 2, 6, 0,  18,   0, 66,   14,   0, 33},
  {5123, 5123, 2, 3, 0,  884,  0, 0,    446,  0, 0},
  {5126, 5126, 2, 3, 0,  890,  0, 0,    452,  0, 0},
  {5127, 5127, 2, 3, 0,  16,   0, 0,    12,   0, 0},
  {5129, 5129, 2, 6, 0,  1134, 0, 50,   599,  0, 25},
  {5130, 5130, 2, 6, 0,  1098, 0, 10,   570,  0, 5},
  {5131, 5132, 2, 3, 0,  1108, 2, 0,    575,  2, 0},
  {5134, 5135, 2, 3, 0,  1120, 2, 0,    585,  2, 0},
  {5136, 5136, 2, 3, 0,  1132, 0, 0,    597,  0, 0},
  {5137, 5137, 2, 3, 0,  1188, 0, 0,    628,  0, 0},
  {5138, 5138, 2, 8, 0,  1196, 0, 0,    634,  0, 0},
  {5141, 5141, 2, 6, 0,  1208, 0, 12,   643,  0, 6},
  {5142, 5142, 2, 3, 0,  1220, 0, 0,    649,  0, 0},
  {5143, 5143, 2, 6, 0,  1222, 0, 12,   651,  0, 6},
  {5144, 5145, 2, 3, 0,  1234, 2, 0,    657,  2, 0},
  {5146, 5146, 2, 3, 0,  1244, 0, 0,    665,  0, 0},
  {5147, 5147, 2, 6, 0,  1246, 0, 258,  667,  0, 129},
  {5148, 5148, 2, 6, 0,  1508, 0, 26,   800,  0, 13},
  {5149, 5149, 2, 8, 0,  1534, 0, 0,    813,  0, 0},
  {5150, 5150, 2, 6, 0,  1536, 0, 66,   814,  0, 33},
  {5152, 5152, 2, 6, 0,  2992, 0, 26,   1642, 0, 13},
  {5153, 5153, 2, 8, 0,  3024, 0, 0,    1659, 0, 0},   // Special1
  {5155, 5157, 2, 3, 0,  3034, 2, 0,    1665, 2, 0},
  {5159, 5161, 2, 6, 0,  3052, 34, 34,  1680, 17, 17},
  {5162, 5162, 2, 8, 0,  3836, 0, 0,    2092, 0, 0},
  {5163, 5163, 2, 8, 0,  3844, 0, 0,    2097, 0, 0},   // AccountMode
  {5164, 5165, 2, 8, 0,  3845, 1, 0,    2098, 1, 0},   // popup_admin, popup_user
  {5166, 5167, 2, 6, 0,  3848, 66, 66,  2100, 33, 33},
  {5168, 5168, 2, 1, 0,  3980, 0, 0,    2166, 0, 0},
  {5169, 5169, 2, 1, 0,  3984, 0, 0,    2168, 0, 0},
  {5170, 5170, 2, 1, 0,  3988, 0, 0,    2170, 0, 0},
  {5171, 5171, 2, 1, 0,  3992, 0, 0,    2172, 0, 0},
  {5172, 5172, 2, 1, 0,  3996, 0, 0,    2174, 0, 0},
  {5173, 5173, 2, 1, 0,  4000, 0, 0,    2176, 0, 0},
  {5174, 5174, 2, 6, 0,  4004, 0, 66,   2178, 0, 33},
  {5175, 5175, 2, 6, 0,  4070, 0, 34,   2211, 0, 17},
  {5176, 5176, 2, 6, 0,  4104, 0, 66,   2228, 0, 33},
  {5177, 5177, 2, 8, 0,  4170, 0, 0,    2261, 0, 0},
  {5178, 5178, 2, 3, 0,  4172, 0, 0,    2262, 0, 0},
  {5179, 5180, 2, 6, 0,  4174, 50, 50,  2264, 25, 25},
  {5181, 5182, 2, 6, 0,  4274, 34, 34,  2314, 17, 17},
  {5183, 5183, 2, 8, 0,  4342, 0, 0,    2348, 0, 0},
  {5184, 5184, 2, 6, 0,  4344, 0, 50,   2349, 0, 25},
  {5185, 5185, 2, 6, 0,  4394, 0, 34,   2374, 0, 17},
  {5186, 5186, 2, 1, 0,  4452, 0, 0,    2409, 0, 0},
  {5187, 5198, 2, 3, 0,  4462, 2, 0,    2416, 2, 0},
  {5199, 5199, 2, 1, 0,  4560, 0, 0,    2477, 0, 0},
  {5200, 5200, 2, 1, 0,  4564, 0, 0,    2479, 0, 0},   // user-size option
  {5201, 5201, 2, 1, 0,  4568, 0, 0,    2481, 0, 0},
  {5202, 5202, 2, 8, 0,  4572, 0, 0,    2483, 0, 0},
  {5203, 5203, 2, 1, 0,  4728, 0, 0,    2638, 0, 0},
  {5204, 5204, 2, 8, 0,  4739, 0, 0,    2647, 0, 0},
  {5633, 5642, 2, 3, 0,  896,  2, 0,    456,  2, 0},
  {5643, 5647, 2, 6, 0,  916,  30, 30,  476,  15, 15},
  {5648, 5648, 2, 1, 0,  880,  0, 0,    444,  0, 0},
  {5649, 5649, 2, 3, 0,  886,  0, 0,    448,  0, 0},
  {5650, 5650, 2, 1, 0,  1072, 0, 0,    555,  0, 0},
  {5651, 5651, 2, 3, 0,  1112, 0, 0,    579,  0, 0},
  {5652, 5652, 2, 8, 0,  1602, 0, 0,    847,  0, 0},
  {5653, 5654, 2, 3, 0,  1204, 2, 0,    639,  2, 0},
  {5889, 5898, 2, 3, 0,  1758, 68, 0,   1002, 36, 0},  // custom paper widths, slots 0-9
  {5899, 5908, 2, 3, 0,  3156, 68, 0,   1732, 36, 0},  // custom paper widths, slots 10-19
  {5909, 5918, 2, 3, 0,  1760, 68, 0,   1004, 36, 0},  // custom paper lengths, slots 0-9
  {5919, 5928, 2, 3, 0,  3158, 68, 0,   1734, 36, 0},  // custom paper lengths, slots 10-19
  {5929, 5938, 2, 6, 0,  1762, 68, 64,  1006, 36, 32}, // custom paper names, slots 0-9
  {5939, 5948, 2, 6, 0,  3160, 68, 64,  1736, 36, 32}, // custom paper names, slots 10-19
  {6145, 6159, 2, 3, 0,  1608, 10, 0,   852,  10, 0},  // tray records 1-15, first value
  {6160, 6174, 2, 3, 0,  1610, 10, 0,   854,  10, 0},  // second value
  {6175, 6189, 2, 3, 0,  1612, 10, 0,   856,  10, 0},  // third value
  {6190, 6204, 2, 3, 0,  1614, 10, 0,   858,  10, 0},  // fourth value
  {6205, 6219, 2, 3, 0,  1616, 10, 0,   860,  10, 0},  // fifth value
  {6220, 6234, 2, 3, 0,  4574, 10, 0,   2484, 10, 0},  // tray records 16-30, first value
  {6235, 6249, 2, 3, 0,  4576, 10, 0,   2486, 10, 0},  // second value
  {6250, 6264, 2, 3, 0,  4578, 10, 0,   2488, 10, 0},  // third value
  {6265, 6279, 2, 3, 0,  4580, 10, 0,   2490, 10, 0},  // fourth value
  {6280, 6294, 2, 3, 0,  4582, 10, 0,   2492, 10, 0},  // fifth value
  {6295, 6324, 2, 3, 0,  4744, 2, 0,    2652, 2, 0},
  {6401, 6410, 2, 6, 0,  2484, 50, 50,  1386, 25, 25},
  {6411, 6420, 2, 6, 0,  4804, 50, 50,  2712, 25, 25},
  {8201, 8201, 2, 1, 0,  892,  0, 0,    454,  0, 0},
  {8202, 8202, 2, 3, 0,  0,    0, 0,    0,    0, 0},   // record length (5312)
  {8203, 8203, 2, 3, 0,  4,    0, 0,    4,    0, 0},   // driver version (0x2186)
  {8204, 8204, 2, 3, 0,  2,    0, 0,    2,    0, 0},   // data version (0x5135)
  {8205, 8205, 2, 5, 0,  1124, 0, 0,    589,  0, 0},
  {8206, 8206, 2, 1, 0,  12,   0, 0,    10,   0, 0},
  {8207, 8207, 2, 5, 0,  1504, 0, 0,    796,  0, 0},
  {8208, 8208, 2, 3, 0,  2438, 0, 0,    1362, 0, 0},
  {8209, 8209, 2, 6, 0,  2440, 0, 44,   1364, 0, 22},
  {8210, 8210, 2, 3, 0,  2984, 0, 0,    1636, 0, 0},
  {8211, 8211, 2, 8, 0,  3154, 0, 0,    1731, 0, 0},
  {8212, 8212, 2, 6, 0,  4492, 0, 66,   2444, 0, 33},
};
// clang-format on

struct RangeBounds {
  WORD block;
  WORD first;
  WORD last;
};

// The ranges in lookup order: a lookup takes the first range that encloses the
// identifier, so the public fields come last.
constexpr RangeBounds kRanges[DMA_ID_RANGE_COUNT] = {
    {0, 257, 303},   {0, 304, 351},   {0, 352, 399},   {0, 400, 447},   {0, 448, 470},   {0, 1281, 1376},
    {1, 1793, 1865}, {2, 4097, 4368}, {2, 4609, 4640}, {2, 5121, 5204}, {2, 5633, 8212}, {0, 1, 25},
};

constexpr std::size_t CountRows(std::size_t range) {
  std::size_t n = 0;
  for (const IdRun& run : kRuns) {
    for (unsigned id = run.first; id <= run.last; ++id) {
      if (id >= kRanges[range].first && id <= kRanges[range].last) ++n;
    }
  }
  return n;
}

// The rows of one range in identifier order, ended by the identifier-0 row.
template <std::size_t Range, bool Ansi>
constexpr std::array<DmaIdEntry, CountRows(Range) + 1> BuildRows() {
  std::array<DmaIdEntry, CountRows(Range) + 1> rows{};
  std::size_t n = 0;
  for (const IdRun& run : kRuns) {
    for (unsigned id = run.first; id <= run.last; ++id) {
      if (id < kRanges[Range].first || id > kRanges[Range].last) continue;
      const unsigned index = id - run.first;
      DmaIdEntry& row = rows[n++];
      row.wId = static_cast<WORD>(id);
      row.wType = run.type;
      row.wReportedType = run.reported;
      row.uOffset = Ansi ? run.ansiOffset + index * run.ansiStep : run.offset + index * run.step;
      row.dwCapacity = Ansi ? run.ansiCapacity : run.capacity;
    }
  }
  return rows;
}

constexpr bool RunsAreOrderedAndConsistent() {
  unsigned previous = 0;
  for (const IdRun& run : kRuns) {
    if (run.first > run.last || run.first <= previous) return false;
    // A run with several identifiers and no step is a flag run sharing one word.
    if (run.first != run.last && run.step == 0 && !SETID_IsFlagRangeId(run.first)) return false;
    // Text fields carry a capacity, fonts the record size, nothing else does.
    const bool sized = run.type == DMA_TYPE_TEXT || run.type == DMA_TYPE_FONT;
    if (sized != (run.capacity != 0) || sized != (run.ansiCapacity != 0)) return false;
    previous = run.last;
  }
  return true;
}
static_assert(RunsAreOrderedAndConsistent());

constexpr bool RunBlocksMatchRanges() {
  for (const IdRun& run : kRuns) {
    bool found = false;
    for (const RangeBounds& range : kRanges) {
      if (run.first >= range.first && run.last <= range.last) {
        if (found || range.block != run.block) return false;
        found = true;
      }
    }
    if (!found) return false;
  }
  return true;
}
static_assert(RunBlocksMatchRanges(), "every run lies inside exactly one range of its own block");

// Bytes a setting occupies in its block: the field, or the whole flag word.
constexpr unsigned FieldBytes(const IdRun& run, bool ansi) {
  switch (run.type) {
    case DMA_TYPE_FLAG:
      return (ansi && !SETID_IsFlagRangeId(run.first)) ? 2 : 4;
    case DMA_TYPE_SHORT:
    case DMA_TYPE_WORD:
      return 2;
    case DMA_TYPE_LONG:
    case DMA_TYPE_DWORD:
      return 4;
    case DMA_TYPE_INT:
      return ansi ? 2 : 4;
    case DMA_TYPE_BYTE:
      return 1;
    case DMA_TYPE_TEXT:
    case DMA_TYPE_FONT:
      return ansi ? run.ansiCapacity : run.capacity;
    default:
      return 0;
  }
}

// The end of the last field of a block in one layout.
constexpr unsigned BlockEnd(unsigned block, bool ansi) {
  unsigned end = 0;
  for (const IdRun& run : kRuns) {
    if (run.block != block) continue;
    const unsigned count = run.last - run.first;
    const unsigned last = ansi ? run.ansiOffset + count * run.ansiStep : run.offset + count * run.step;
    const unsigned fieldEnd = last + FieldBytes(run, ansi);
    if (fieldEnd > end) end = fieldEnd;
  }
  return end;
}
static_assert(BlockEnd(0, false) <= DMA_DEVMODE_SIZE);
static_assert(BlockEnd(1, false) <= DMA_EXTENSION_SIZE);
static_assert(BlockEnd(2, false) <= DMA_PRINTER_SETTINGS_SIZE);
static_assert(BlockEnd(0, true) == 935 && BlockEnd(1, true) == 1974 && BlockEnd(2, true) == 2963);

constexpr std::size_t CountAllRows() {
  std::size_t n = 0;
  for (std::size_t r = 0; r < DMA_ID_RANGE_COUNT; ++r) n += CountRows(r);
  return n;
}
static_assert(CountAllRows() == DMA_ID_SETTING_COUNT);
static_assert(CountRows(0) == 45 && CountRows(1) == 46 && CountRows(2) == 47 && CountRows(3) == 28);
static_assert(CountRows(4) == 23 && CountRows(5) == 96 && CountRows(6) == 73 && CountRows(7) == 80);
static_assert(CountRows(8) == 32 && CountRows(9) == 74 && CountRows(10) == 294 && CountRows(11) == 25);

#define KEST_ID_ROWS(r)                            \
  constexpr auto kWide##r = BuildRows<r, false>(); \
  constexpr auto kAnsi##r = BuildRows<r, true>();
KEST_ID_ROWS(0)
KEST_ID_ROWS(1)
KEST_ID_ROWS(2)
KEST_ID_ROWS(3)
KEST_ID_ROWS(4)
KEST_ID_ROWS(5)
KEST_ID_ROWS(6)
KEST_ID_ROWS(7)
KEST_ID_ROWS(8)
KEST_ID_ROWS(9)
KEST_ID_ROWS(10)
KEST_ID_ROWS(11)
#undef KEST_ID_ROWS

}  // namespace

#define KEST_RANGE(r, rows) \
  { kRanges[r].block, kRanges[r].first, kRanges[r].last, rows##r.data() }

const DmaIdRange g_DmaIdRanges[DMA_ID_RANGE_COUNT + 1] = {
    KEST_RANGE(0, kWide), KEST_RANGE(1, kWide), KEST_RANGE(2, kWide),  KEST_RANGE(3, kWide),
    KEST_RANGE(4, kWide), KEST_RANGE(5, kWide), KEST_RANGE(6, kWide),  KEST_RANGE(7, kWide),
    KEST_RANGE(8, kWide), KEST_RANGE(9, kWide), KEST_RANGE(10, kWide), KEST_RANGE(11, kWide),
    {0, 0, 0, nullptr},
};

const DmaIdRange g_DmaIdRangesAnsi[DMA_ID_RANGE_COUNT + 1] = {
    KEST_RANGE(0, kAnsi), KEST_RANGE(1, kAnsi), KEST_RANGE(2, kAnsi),  KEST_RANGE(3, kAnsi),
    KEST_RANGE(4, kAnsi), KEST_RANGE(5, kAnsi), KEST_RANGE(6, kAnsi),  KEST_RANGE(7, kAnsi),
    KEST_RANGE(8, kAnsi), KEST_RANGE(9, kAnsi), KEST_RANGE(10, kAnsi), KEST_RANGE(11, kAnsi),
    {0, 0, 0, nullptr},
};

#undef KEST_RANGE

namespace {

// Every identifier's place in the two package tables, which share ranges and
// row order: the enclosing range plus one (0: none) and the row within it
// (kIdWithoutRow: the range has no such row). Settings are read thousands of times per
// job, so a lookup is one load instead of a walk over the ranges and rows.
constexpr WORD kIdWithoutRow = 0xFFFF;

struct IdPlace {
  BYTE range;
  WORD row;
};

constexpr WORD LastTableId() {
  WORD last = 0;
  for (const RangeBounds& range : kRanges) last = range.last > last ? range.last : last;
  return last;
}
constexpr WORD kLastTableId = LastTableId();

constexpr std::array<IdPlace, kLastTableId + 1u> BuildIdPlaces() {
  std::array<IdPlace, kLastTableId + 1u> places{};
  for (std::size_t r = DMA_ID_RANGE_COUNT; r-- > 0;) {
    // Walked backwards so that the first range enclosing an identifier wins.
    for (unsigned id = kRanges[r].first; id <= kRanges[r].last; ++id) {
      places[id] = IdPlace{static_cast<BYTE>(r + 1), kIdWithoutRow};
    }
  }
  std::array<WORD, DMA_ID_RANGE_COUNT> rowsSoFar{};
  for (const IdRun& run : kRuns) {
    for (unsigned id = run.first; id <= run.last; ++id) {
      IdPlace& place = places[id];
      if (place.range != 0) place.row = rowsSoFar[place.range - 1u]++;
    }
  }
  return places;
}
constexpr auto kIdPlaces = BuildIdPlaces();

// The index agrees with the rows the tables were expanded into.
constexpr bool IdPlacesMatchRows() {
  // Each range's row count once: counting per identifier made the check
  // quadratic, past clang's constant-evaluation step limit.
  std::array<std::size_t, DMA_ID_RANGE_COUNT> rowCounts{};
  for (std::size_t range = 0; range < DMA_ID_RANGE_COUNT; ++range) rowCounts[range] = CountRows(range);
  std::size_t found = 0;
  for (unsigned id = 0; id <= kLastTableId; ++id) {
    const IdPlace& place = kIdPlaces[id];
    if (place.range == 0 || place.row == kIdWithoutRow) continue;
    if (place.row >= rowCounts[place.range - 1u]) return false;
    ++found;
  }
  return found == DMA_ID_SETTING_COUNT;
}
static_assert(IdPlacesMatchRows());

// The walk any other table is looked up by.
WORD FindByWalk(const DmaIdRange* pTable, WORD wId, const DmaIdEntry** ppEntry, WORD* pwBlock) {
  for (const DmaIdRange* range = pTable; range->pEntries != nullptr; ++range) {
    if (wId < range->wFirst || wId > range->wLast) continue;
    if (pwBlock != nullptr) *pwBlock = range->wBlock;
    for (const DmaIdEntry* row = range->pEntries; row->wId != 0; ++row) {
      if (row->wId == wId) {
        if (ppEntry != nullptr) *ppEntry = row;
        return 0;
      }
    }
    return 16;
  }
  return 1;
}

}  // namespace

WORD SETID_FindSetting(const DmaIdRange* pTable, WORD wId, const DmaIdEntry** ppEntry, WORD* pwBlock) {
  if (pTable != g_DmaIdRanges && pTable != g_DmaIdRangesAnsi) return FindByWalk(pTable, wId, ppEntry, pwBlock);
  if (wId > kLastTableId || kIdPlaces[wId].range == 0) return 1;
  const IdPlace place = kIdPlaces[wId];
  const DmaIdRange& range = pTable[place.range - 1u];
  if (pwBlock != nullptr) *pwBlock = range.wBlock;
  if (place.row == kIdWithoutRow) return 16;
  if (ppEntry != nullptr) *ppEntry = &range.pEntries[place.row];
  return 0;
}
