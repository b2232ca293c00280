// The setting item table: 754 items in 12 groups, the 95 ItemSpec records of the items
// whose defaults, checks or lists the driver gives itself, and their seven
// fixed-default records.
#include "item_table.h"

#include <cstddef>

#include "item_handlers.h"
#include "setting_names.h"
#include "settings_ids.h"

namespace {

// clang-format off
constexpr ItemFixedDefault kFixedDriverVersion = {ITEM_FIXED_DEFAULT, DMA_TYPE_WORD, -1, DMA_DATA_VERSION, nullptr};
// Four fixed records hold DMA_DATA_VERSION: this one for setting 257, and those for settings 3,
// 1793 and 8204. Changing that constant therefore moves four defaults at once, in the device mode,
// the extension block and the printer settings. The length of -1 leaves the size to the type, two
// bytes for a WORD, so it must not be replaced by a character count.
constexpr ItemFixedDefault kFixedDataVersion = {ITEM_FIXED_DEFAULT, DMA_TYPE_WORD, -1, DMA_DATA_VERSION, nullptr};
constexpr ItemFixedDefault kFixedByte439 = {ITEM_FIXED_DEFAULT, DMA_TYPE_BYTE, -1, 0, nullptr};
constexpr ItemFixedDefault kFixedByte463 = {ITEM_FIXED_DEFAULT, DMA_TYPE_BYTE, -1, 0, nullptr};
// This is the default of setting 1793, the only row of group 11 with a record of its own; the
// group's other 72 rows leave their defaults to the model database.
constexpr ItemFixedDefault kFixedExtensionVersion = {ITEM_FIXED_DEFAULT, DMA_TYPE_WORD, -1, DMA_DATA_VERSION, nullptr};
// The value is delivered as a WORD, so DMA_PRINTER_SETTINGS_SIZE has to stay below 65536 for
// setting 8202 to hold the full length of the record.
constexpr ItemFixedDefault kFixedRecordLength = {ITEM_FIXED_DEFAULT, DMA_TYPE_WORD, -1, DMA_PRINTER_SETTINGS_SIZE, nullptr};
constexpr ItemFixedDefault kFixedPrinterDataVersion = {ITEM_FIXED_DEFAULT, DMA_TYPE_WORD, -1, DMA_DATA_VERSION, nullptr};

// With 0xFFFF every mode bit tests as set, so nothing about the item is left to the model
// database. Where such a spec has a fixed record and no handler, the record still offers only a
// default: its own flags lack both list bits and its list pointer is null.
constexpr WORD kAll = ITEM_SPEC_ALL;
// Bit 0x1 is absent, so the default comes from the model database, while 0x2 and 0x10 send both
// kinds of value check to the handler. The list bits 0x4 and 0x8 are absent too, which leaves the
// choice list to the database.
constexpr WORD kDatabaseDefaultOwnCheck = ITEM_SPEC_CHECK | ITEM_SPEC_CHECK_OUTSIDE;  // 0x12
// The layout and entry bits belong together: the layout request yields the entry count and the
// entry requests fill that many places. Setting only one of them would take the count from one
// source and the entries from another.
constexpr WORD kOwnList = ITEM_SPEC_LIST_LAYOUT | ITEM_SPEC_LIST_ENTRIES;            // 0x0C

// The specs have to stand before the group tables, which take their addresses. A spec does not
// know its setting number; a handler shared by several settings learns it from its wId argument.
const ItemSpec kDeviceName = {nullptr, ITEM_DeviceNameHandler, kAll};
const ItemSpec kSpecVersion = {nullptr, ITEM_SpecVersionHandler, kAll};
const ItemSpec kDriverVersion = {&kFixedDriverVersion, nullptr, kAll};
const ItemSpec kDmSize = {nullptr, ITEM_DmSizeHandler, kAll};
const ItemSpec kDriverExtra = {nullptr, ITEM_DriverExtraHandler, kAll};
const ItemSpec kFields = {nullptr, ITEM_FieldsHandler, kAll};
const ItemSpec kOrientation = {nullptr, ITEM_OrientationHandler, kDatabaseDefaultOwnCheck};
// The default and the mode 2 check of the paper size stay with the model database, since 0x0C has
// neither 0x1 nor 0x2. Only the choice list is the handler's own.
const ItemSpec kPaperSize = {nullptr, ITEM_PaperSizeHandler, kOwnList};
// Settings 9 and 10 share one handler, which has only wId to tell length from width. A change in
// that handler therefore affects both directions of the paper.
const ItemSpec kPaperLength = {nullptr, ITEM_PaperExtentHandler, kAll};
const ItemSpec kPaperWidth = {nullptr, ITEM_PaperExtentHandler, kAll};
const ItemSpec kScale = {nullptr, ITEM_ScaleHandler, kDatabaseDefaultOwnCheck};
const ItemSpec kCopies = {nullptr, ITEM_CopiesHandler, kAll};
// Only the 0x10 bit is set, so the handler is named for values arriving from an application's
// device mode, while the default, the mode 2 check and the list belong to the model database.
// Setting 16 is arranged the same way.
const ItemSpec kDefaultSource = {nullptr, ITEM_DefaultSourceHandler, ITEM_SPEC_CHECK_OUTSIDE};
const ItemSpec kColor = {nullptr, DEVM_ColorItemHandler, kAll};
const ItemSpec kDuplex = {nullptr, ITEM_DuplexHandler, ITEM_SPEC_CHECK_OUTSIDE};
const ItemSpec kTTOption = {nullptr, ITEM_TTOptionHandler, kDatabaseDefaultOwnCheck};
const ItemSpec kCollate = {nullptr, ITEM_CollateHandler, kDatabaseDefaultOwnCheck};
const ItemSpec kFormName = {nullptr, ITEM_FormNameHandler, kAll};
// The method (22) and the intent (23) share a handler but not their flags: the method takes its
// default from the handler, the intent takes it from the model database and uses the handler only
// for checks.
const ItemSpec kIcmMethod = {nullptr, ITEM_IcmHandler, kAll};
const ItemSpec kIcmIntent = {nullptr, ITEM_IcmHandler, kDatabaseDefaultOwnCheck};
// One record serves settings 24 and 25. No flag is set, so the default and the mode 2 check come
// from the model database. The handler is still needed, because ITEM_CheckValue is declared to
// turn to it in mode 16 without regard to the flags.
const ItemSpec kMediaDither = {nullptr, ITEM_AnyValueHandler, 0};
const ItemSpec kDataVersion = {&kFixedDataVersion, nullptr, kAll};
// Setting 258 in the device mode and setting 8203 in the printer settings use the same version
// handler through two records, so the flags of one can be changed without touching the other.
const ItemSpec kPrivateDriverVersion = {nullptr, ITEM_DriverVersionHandler, kAll};
const ItemSpec kModelName = {nullptr, ITEM_ModelNameHandler, kAll};
// This spec belongs to setting 298, the one whose stored names DEVM_CreateItemList hands back as
// an auxiliary record. That text has to be passed on to DEVM_FillItemList and freed by the caller
// afterwards.
const ItemSpec kWatermarkName = {nullptr, ITEM_WatermarkNameHandler, kAll};
const ItemSpec kFaceName = {nullptr, ITEM_FaceNameHandler, kAll};
// Settings 357 and 358 go through the same handler with equal flags, so wId alone decides which of
// the two values is being asked for.
const ItemSpec kSecondFont = {nullptr, ITEM_SecondFontHandler, kAll};
const ItemSpec kSecondFace = {nullptr, ITEM_SecondFontHandler, kAll};
// Their fixed record is not used: without ITEM_SPEC_DEFAULT the database gives
// the default and judges.
const ItemSpec kUnusedByte439 = {&kFixedByte439, nullptr, 0};
const ItemSpec kUnusedByte463 = {&kFixedByte463, nullptr, 0};
const ItemSpec kExtensionVersion = {&kFixedExtensionVersion, nullptr, kAll};
const ItemSpec kRecordLength = {&kFixedRecordLength, nullptr, kAll};
const ItemSpec kPrinterDriverVersion = {nullptr, ITEM_DriverVersionHandler, kAll};
const ItemSpec kPrinterDataVersion = {&kFixedPrinterDataVersion, nullptr, kAll};
// The three slot specs share one handler and are each used by 20 rows of group 3. The blocks are
// 20 numbers apart: the first slot has width 5889, length 5909 and name 5929, the last one 5908,
// 5928 and 5948. The numbering must keep this spacing if the slot is to be worked out from wId.
const ItemSpec kSlotWidth = {nullptr, ITEM_SlotPaperHandler, kAll};
const ItemSpec kSlotLength = {nullptr, ITEM_SlotPaperHandler, kAll};
const ItemSpec kSlotName = {nullptr, ITEM_SlotPaperHandler, kAll};

// The rows of each group in identifier order, except group 3, whose rows
// follow the order of the printer-settings record's parts.
const SettingItem kGroup5[] = {
    {257, &kDataVersion}, {258, &kPrivateDriverVersion}, {259, &kModelName}, {260, nullptr},
    {261, nullptr}, {262, nullptr}, {263, nullptr}, {264, nullptr},
    {265, nullptr}, {266, nullptr}, {267, nullptr}, {268, nullptr},
    {269, nullptr}, {270, nullptr}, {271, nullptr}, {272, nullptr},
    {273, nullptr}, {274, nullptr}, {275, nullptr}, {276, nullptr},
    {277, nullptr}, {278, nullptr}, {279, nullptr}, {280, nullptr},
    {281, nullptr}, {282, nullptr}, {283, nullptr}, {284, nullptr},
    {285, nullptr}, {286, nullptr}, {287, nullptr}, {288, nullptr},
    {291, nullptr}, {292, nullptr}, {293, nullptr}, {294, nullptr},
    {295, nullptr}, {296, nullptr}, {297, nullptr}, {298, &kWatermarkName},
    {299, nullptr}, {300, nullptr}, {301, nullptr}, {302, nullptr},
    {303, nullptr},
};

// Thirteen numbers between 305 and 351 have no row, among them 309, 310 and 312 to 319. The
// group's bounds start at 304, so that number also reaches this table and is then not found.
const SettingItem kGroup6[] = {
    {305, &kFaceName}, {306, nullptr}, {307, nullptr}, {308, nullptr},
    {311, nullptr}, {320, nullptr}, {321, nullptr}, {322, nullptr},
    {323, nullptr}, {324, nullptr}, {325, nullptr}, {326, nullptr},
    {327, nullptr}, {328, nullptr}, {330, nullptr}, {331, nullptr},
    {332, nullptr}, {333, nullptr}, {334, nullptr}, {335, nullptr},
    {336, nullptr}, {338, nullptr}, {339, nullptr}, {340, nullptr},
    {341, nullptr}, {342, nullptr}, {343, nullptr}, {344, nullptr},
    {345, nullptr}, {346, nullptr}, {348, nullptr}, {349, nullptr},
    {350, nullptr}, {351, nullptr},
};

// The numbers 362 to 372 and 378 are absent, which leaves 36 rows for the 48 numbers within the
// bounds. A row's index is therefore not its number less 352: setting 373 stands at index 10.
const SettingItem kGroup7[] = {
    {352, nullptr}, {353, nullptr}, {354, nullptr}, {355, nullptr},
    {356, nullptr}, {357, &kSecondFont}, {358, &kSecondFace}, {359, nullptr},
    {360, nullptr}, {361, nullptr}, {373, nullptr}, {374, nullptr},
    {375, nullptr}, {376, nullptr}, {377, nullptr}, {379, nullptr},
    {380, nullptr}, {381, nullptr}, {382, nullptr}, {383, nullptr},
    {384, nullptr}, {385, nullptr}, {386, nullptr}, {387, nullptr},
    {388, nullptr}, {389, nullptr}, {390, nullptr}, {391, nullptr},
    {392, nullptr}, {393, nullptr}, {394, nullptr}, {395, nullptr},
    {396, nullptr}, {397, nullptr}, {398, nullptr}, {399, nullptr},
};

// The numbers 415 to 434 and 442 have no row. Setting 439 has a spec, but with flags 0 its default
// still comes from the model database, as for its neighbours with a null spec.
const SettingItem kGroup8[] = {
    {400, nullptr}, {401, nullptr}, {402, nullptr}, {403, nullptr},
    {404, nullptr}, {405, nullptr}, {406, nullptr}, {407, nullptr},
    {408, nullptr}, {409, nullptr}, {410, nullptr}, {411, nullptr},
    {412, nullptr}, {413, nullptr}, {414, nullptr}, {435, nullptr},
    {436, nullptr}, {437, nullptr}, {438, nullptr}, {439, &kUnusedByte439},
    {440, nullptr}, {441, nullptr}, {443, nullptr}, {444, nullptr},
    {445, nullptr}, {446, nullptr}, {447, nullptr},
};

const SettingItem kGroup9[] = {
    {448, nullptr}, {449, nullptr}, {450, nullptr}, {451, nullptr},
    {452, nullptr}, {453, nullptr}, {454, nullptr}, {455, nullptr},
    {456, nullptr}, {457, nullptr}, {458, nullptr}, {459, nullptr},
    {460, nullptr}, {461, nullptr}, {462, nullptr}, {463, &kUnusedByte463},
    {464, nullptr}, {465, nullptr}, {466, nullptr}, {467, nullptr},
    {468, nullptr}, {469, nullptr}, {470, nullptr},
};

// The number 1295 is left out, so from 1296 on each row stands one place lower than its distance
// from 1281 suggests.
const SettingItem kGroup10[] = {
    {1281, nullptr}, {1282, nullptr}, {1283, nullptr}, {1284, nullptr}, {1285, nullptr}, {1286, nullptr}, {1287, nullptr}, {1288, nullptr},
    {1289, nullptr}, {1290, nullptr}, {1291, nullptr}, {1292, nullptr}, {1293, nullptr}, {1294, nullptr}, {1296, nullptr}, {1297, nullptr},
    {1298, nullptr}, {1299, nullptr}, {1300, nullptr}, {1301, nullptr}, {1302, nullptr}, {1303, nullptr}, {1304, nullptr}, {1305, nullptr},
    {1306, nullptr}, {1307, nullptr}, {1308, nullptr}, {1309, nullptr}, {1310, nullptr}, {1311, nullptr}, {1312, nullptr}, {1313, nullptr},
    {1314, nullptr}, {1315, nullptr}, {1316, nullptr}, {1317, nullptr}, {1318, nullptr}, {1319, nullptr}, {1320, nullptr}, {1321, nullptr},
    {1322, nullptr}, {1323, nullptr}, {1324, nullptr}, {1325, nullptr}, {1326, nullptr}, {1327, nullptr}, {1328, nullptr}, {1329, nullptr},
    {1330, nullptr}, {1331, nullptr}, {1332, nullptr}, {1333, nullptr}, {1334, nullptr}, {1335, nullptr}, {1336, nullptr}, {1337, nullptr},
    {1338, nullptr}, {1339, nullptr}, {1340, nullptr}, {1341, nullptr}, {1342, nullptr}, {1343, nullptr}, {1344, nullptr}, {1345, nullptr},
    {1346, nullptr}, {1347, nullptr}, {1348, nullptr}, {1349, nullptr}, {1350, nullptr}, {1351, nullptr}, {1352, nullptr}, {1353, nullptr},
    {1354, nullptr}, {1355, nullptr}, {1356, nullptr}, {1357, nullptr}, {1358, nullptr}, {1359, nullptr}, {1360, nullptr}, {1361, nullptr},
    {1362, nullptr}, {1363, nullptr}, {1364, nullptr}, {1365, nullptr}, {1366, nullptr}, {1367, nullptr}, {1368, nullptr}, {1369, nullptr},
    {1370, nullptr}, {1371, nullptr}, {1372, nullptr}, {1373, nullptr}, {1374, nullptr}, {1375, nullptr}, {1376, nullptr},
};

// This is the only group of kind ITEM_KIND_EXTENSION: its values go to the extension block, not to
// the device mode. Its 73 rows run without a gap from 1793 to 1865.
const SettingItem kGroup11[] = {
    {1793, &kExtensionVersion}, {1794, nullptr}, {1795, nullptr}, {1796, nullptr},
    {1797, nullptr}, {1798, nullptr}, {1799, nullptr}, {1800, nullptr},
    {1801, nullptr}, {1802, nullptr}, {1803, nullptr}, {1804, nullptr},
    {1805, nullptr}, {1806, nullptr}, {1807, nullptr}, {1808, nullptr},
    {1809, nullptr}, {1810, nullptr}, {1811, nullptr}, {1812, nullptr},
    {1813, nullptr}, {1814, nullptr}, {1815, nullptr}, {1816, nullptr},
    {1817, nullptr}, {1818, nullptr}, {1819, nullptr}, {1820, nullptr},
    {1821, nullptr}, {1822, nullptr}, {1823, nullptr}, {1824, nullptr},
    {1825, nullptr}, {1826, nullptr}, {1827, nullptr}, {1828, nullptr},
    {1829, nullptr}, {1830, nullptr}, {1831, nullptr}, {1832, nullptr},
    {1833, nullptr}, {1834, nullptr}, {1835, nullptr}, {1836, nullptr},
    {1837, nullptr}, {1838, nullptr}, {1839, nullptr}, {1840, nullptr},
    {1841, nullptr}, {1842, nullptr}, {1843, nullptr}, {1844, nullptr},
    {1845, nullptr}, {1846, nullptr}, {1847, nullptr}, {1848, nullptr},
    {1849, nullptr}, {1850, nullptr}, {1851, nullptr}, {1852, nullptr},
    {1853, nullptr}, {1854, nullptr}, {1855, nullptr}, {1856, nullptr},
    {1857, nullptr}, {1858, nullptr}, {1859, nullptr}, {1860, nullptr},
    {1861, nullptr}, {1862, nullptr}, {1863, nullptr}, {1864, nullptr},
    {1865, nullptr},
};

// Two runs of numbers share this group, 4097 to 4160 and 4353 to 4368. The bounds cover the 192
// numbers between them as well, and a lookup of one of those ends without a row.
const SettingItem kGroup0[] = {
    {4097, nullptr}, {4098, nullptr}, {4099, nullptr}, {4100, nullptr}, {4101, nullptr}, {4102, nullptr}, {4103, nullptr}, {4104, nullptr},
    {4105, nullptr}, {4106, nullptr}, {4107, nullptr}, {4108, nullptr}, {4109, nullptr}, {4110, nullptr}, {4111, nullptr}, {4112, nullptr},
    {4113, nullptr}, {4114, nullptr}, {4115, nullptr}, {4116, nullptr}, {4117, nullptr}, {4118, nullptr}, {4119, nullptr}, {4120, nullptr},
    {4121, nullptr}, {4122, nullptr}, {4123, nullptr}, {4124, nullptr}, {4125, nullptr}, {4126, nullptr}, {4127, nullptr}, {4128, nullptr},
    {4129, nullptr}, {4130, nullptr}, {4131, nullptr}, {4132, nullptr}, {4133, nullptr}, {4134, nullptr}, {4135, nullptr}, {4136, nullptr},
    {4137, nullptr}, {4138, nullptr}, {4139, nullptr}, {4140, nullptr}, {4141, nullptr}, {4142, nullptr}, {4143, nullptr}, {4144, nullptr},
    {4145, nullptr}, {4146, nullptr}, {4147, nullptr}, {4148, nullptr}, {4149, nullptr}, {4150, nullptr}, {4151, nullptr}, {4152, nullptr},
    {4153, nullptr}, {4154, nullptr}, {4155, nullptr}, {4156, nullptr}, {4157, nullptr}, {4158, nullptr}, {4159, nullptr}, {4160, nullptr},
    {4353, nullptr}, {4354, nullptr}, {4355, nullptr}, {4356, nullptr}, {4357, nullptr}, {4358, nullptr}, {4359, nullptr}, {4360, nullptr},
    {4361, nullptr}, {4362, nullptr}, {4363, nullptr}, {4364, nullptr}, {4365, nullptr}, {4366, nullptr}, {4367, nullptr}, {4368, nullptr},
};

const SettingItem kGroup1[] = {
    {4609, nullptr}, {4610, nullptr}, {4611, nullptr}, {4612, nullptr}, {4613, nullptr}, {4614, nullptr}, {4615, nullptr}, {4616, nullptr},
    {4617, nullptr}, {4618, nullptr}, {4619, nullptr}, {4620, nullptr}, {4621, nullptr}, {4622, nullptr}, {4623, nullptr}, {4624, nullptr},
    {4625, nullptr}, {4626, nullptr}, {4627, nullptr}, {4628, nullptr}, {4629, nullptr}, {4630, nullptr}, {4631, nullptr}, {4632, nullptr},
    {4633, nullptr}, {4634, nullptr}, {4635, nullptr}, {4636, nullptr}, {4637, nullptr}, {4638, nullptr}, {4639, nullptr}, {4640, nullptr},
};

// Ten numbers within 5121 to 5204 are absent, for example 5122 and 5133, so 74 rows cover a span
// of 84 numbers.
const SettingItem kGroup2[] = {
    {5121, nullptr}, {5123, nullptr}, {5126, nullptr}, {5127, nullptr}, {5129, nullptr}, {5130, nullptr}, {5131, nullptr}, {5132, nullptr},
    {5134, nullptr}, {5135, nullptr}, {5136, nullptr}, {5137, nullptr}, {5138, nullptr}, {5141, nullptr}, {5142, nullptr}, {5143, nullptr},
    {5144, nullptr}, {5145, nullptr}, {5146, nullptr}, {5147, nullptr}, {5148, nullptr}, {5149, nullptr}, {5150, nullptr}, {5152, nullptr},
    {5153, nullptr}, {5155, nullptr}, {5156, nullptr}, {5157, nullptr}, {5159, nullptr}, {5160, nullptr}, {5161, nullptr}, {5162, nullptr},
    {5163, nullptr}, {5164, nullptr}, {5165, nullptr}, {5166, nullptr}, {5167, nullptr}, {5168, nullptr}, {5169, nullptr}, {5170, nullptr},
    {5171, nullptr}, {5172, nullptr}, {5173, nullptr}, {5174, nullptr}, {5175, nullptr}, {5176, nullptr}, {5177, nullptr}, {5178, nullptr},
    {5179, nullptr}, {5180, nullptr}, {5181, nullptr}, {5182, nullptr}, {5183, nullptr}, {5184, nullptr}, {5185, nullptr}, {5186, nullptr},
    {5187, nullptr}, {5188, nullptr}, {5189, nullptr}, {5190, nullptr}, {5191, nullptr}, {5192, nullptr}, {5193, nullptr}, {5194, nullptr},
    {5195, nullptr}, {5196, nullptr}, {5197, nullptr}, {5198, nullptr}, {5199, nullptr}, {5200, nullptr}, {5201, nullptr}, {5202, nullptr},
    {5203, nullptr}, {5204, nullptr},
};

// The numbers jump back and forth, from 8207 to 6145 and from 6420 to 5889, so a lookup here has
// to scan the rows; a binary search would miss entries. Sorting the table would change the order
// for every caller that walks the rows. A new part belongs at its place in the record, not at its
// numeric place.
const SettingItem kGroup3[] = {
    {8201, nullptr}, {8202, &kRecordLength}, {8203, &kPrinterDriverVersion}, {8204, &kPrinterDataVersion},
    {8205, nullptr}, {8206, nullptr}, {8207, nullptr}, {6145, nullptr},
    {6146, nullptr}, {6147, nullptr}, {6148, nullptr}, {6149, nullptr},
    {6150, nullptr}, {6151, nullptr}, {6152, nullptr}, {6153, nullptr},
    {6154, nullptr}, {6155, nullptr}, {6156, nullptr}, {6157, nullptr},
    {6158, nullptr}, {6159, nullptr}, {6220, nullptr}, {6221, nullptr},
    {6222, nullptr}, {6223, nullptr}, {6224, nullptr}, {6225, nullptr},
    {6226, nullptr}, {6227, nullptr}, {6228, nullptr}, {6229, nullptr},
    {6230, nullptr}, {6231, nullptr}, {6232, nullptr}, {6233, nullptr},
    {6234, nullptr}, {6160, nullptr}, {6161, nullptr}, {6162, nullptr},
    {6163, nullptr}, {6164, nullptr}, {6165, nullptr}, {6166, nullptr},
    {6167, nullptr}, {6168, nullptr}, {6169, nullptr}, {6170, nullptr},
    {6171, nullptr}, {6172, nullptr}, {6173, nullptr}, {6174, nullptr},
    {6235, nullptr}, {6236, nullptr}, {6237, nullptr}, {6238, nullptr},
    {6239, nullptr}, {6240, nullptr}, {6241, nullptr}, {6242, nullptr},
    {6243, nullptr}, {6244, nullptr}, {6245, nullptr}, {6246, nullptr},
    {6247, nullptr}, {6248, nullptr}, {6249, nullptr}, {6175, nullptr},
    {6176, nullptr}, {6177, nullptr}, {6178, nullptr}, {6179, nullptr},
    {6180, nullptr}, {6181, nullptr}, {6182, nullptr}, {6183, nullptr},
    {6184, nullptr}, {6185, nullptr}, {6186, nullptr}, {6187, nullptr},
    {6188, nullptr}, {6189, nullptr}, {6250, nullptr}, {6251, nullptr},
    {6252, nullptr}, {6253, nullptr}, {6254, nullptr}, {6255, nullptr},
    {6256, nullptr}, {6257, nullptr}, {6258, nullptr}, {6259, nullptr},
    {6260, nullptr}, {6261, nullptr}, {6262, nullptr}, {6263, nullptr},
    {6264, nullptr}, {6295, nullptr}, {6296, nullptr}, {6297, nullptr},
    {6298, nullptr}, {6299, nullptr}, {6300, nullptr}, {6301, nullptr},
    {6302, nullptr}, {6303, nullptr}, {6304, nullptr}, {6305, nullptr},
    {6306, nullptr}, {6307, nullptr}, {6308, nullptr}, {6309, nullptr},
    {6310, nullptr}, {6311, nullptr}, {6312, nullptr}, {6313, nullptr},
    {6314, nullptr}, {6315, nullptr}, {6316, nullptr}, {6317, nullptr},
    {6318, nullptr}, {6319, nullptr}, {6320, nullptr}, {6321, nullptr},
    {6322, nullptr}, {6323, nullptr}, {6324, nullptr}, {6401, nullptr},
    {6402, nullptr}, {6403, nullptr}, {6404, nullptr}, {6405, nullptr},
    {6406, nullptr}, {6407, nullptr}, {6408, nullptr}, {6409, nullptr},
    {6410, nullptr}, {6411, nullptr}, {6412, nullptr}, {6413, nullptr},
    {6414, nullptr}, {6415, nullptr}, {6416, nullptr}, {6417, nullptr},
    {6418, nullptr}, {6419, nullptr}, {6420, nullptr}, {5889, &kSlotWidth},
    {5890, &kSlotWidth}, {5891, &kSlotWidth}, {5892, &kSlotWidth}, {5893, &kSlotWidth},
    {5894, &kSlotWidth}, {5895, &kSlotWidth}, {5896, &kSlotWidth}, {5897, &kSlotWidth},
    {5898, &kSlotWidth}, {5899, &kSlotWidth}, {5900, &kSlotWidth}, {5901, &kSlotWidth},
    {5902, &kSlotWidth}, {5903, &kSlotWidth}, {5904, &kSlotWidth}, {5905, &kSlotWidth},
    {5906, &kSlotWidth}, {5907, &kSlotWidth}, {5908, &kSlotWidth}, {5909, &kSlotLength},
    {5910, &kSlotLength}, {5911, &kSlotLength}, {5912, &kSlotLength}, {5913, &kSlotLength},
    {5914, &kSlotLength}, {5915, &kSlotLength}, {5916, &kSlotLength}, {5917, &kSlotLength},
    {5918, &kSlotLength}, {5919, &kSlotLength}, {5920, &kSlotLength}, {5921, &kSlotLength},
    {5922, &kSlotLength}, {5923, &kSlotLength}, {5924, &kSlotLength}, {5925, &kSlotLength},
    {5926, &kSlotLength}, {5927, &kSlotLength}, {5928, &kSlotLength}, {5929, &kSlotName},
    {5930, &kSlotName}, {5931, &kSlotName}, {5932, &kSlotName}, {5933, &kSlotName},
    {5934, &kSlotName}, {5935, &kSlotName}, {5936, &kSlotName}, {5937, &kSlotName},
    {5938, &kSlotName}, {5939, &kSlotName}, {5940, &kSlotName}, {5941, &kSlotName},
    {5942, &kSlotName}, {5943, &kSlotName}, {5944, &kSlotName}, {5945, &kSlotName},
    {5946, &kSlotName}, {5947, &kSlotName}, {5948, &kSlotName}, {8208, nullptr},
    {8209, nullptr}, {8210, nullptr}, {8211, nullptr}, {8212, nullptr},
};

// Numbers 20 and 21 have no row. Setting 14 is the only one of these 23 with a null spec and is
// left wholly to the model database.
const SettingItem kGroup4[] = {
    {1, &kDeviceName}, {2, &kSpecVersion}, {3, &kDriverVersion}, {4, &kDmSize},
    {5, &kDriverExtra}, {6, &kFields}, {7, &kOrientation}, {8, &kPaperSize},
    {9, &kPaperLength}, {10, &kPaperWidth}, {11, &kScale}, {12, &kCopies},
    {13, &kDefaultSource}, {14, nullptr}, {15, &kColor}, {16, &kDuplex},
    {17, &kTTOption}, {18, &kCollate}, {19, &kFormName}, {22, &kIcmMethod},
    {23, &kIcmIntent}, {24, &kMediaDither}, {25, &kMediaDither},
};

// clang-format on

template <std::size_t N>
constexpr ItemGroup Group(DWORD group, const SettingItem (&items)[N], WORD kind) {
  // N is deduced from the array, so adding a row to a group updates its count without further
  // editing. The cast is needed because braces do not allow the narrowing from size_t to WORD; it
  // also limits a group to 65535 rows.
  return {group, items, static_cast<WORD>(N), kind};
}

}  // namespace

// Position and group number differ: index 0 holds group 5 and index 7 holds group 0, so groups
// must be found through ITEM_FindGroup and not by indexing. The row counts add up to ITEM_COUNT:
// 45+34+36+27+23+95+73+80+32+74+212+23 = 754. That constant is kept by hand and has to follow when
// a row is added. The last row ends every walk, and the extern declaration in the header gives the
// table external linkage.
const ItemGroup g_ItemGroups[ITEM_GROUP_COUNT + 1] = {
    Group(5, kGroup5, ITEM_KIND_DEVMODE),     Group(6, kGroup6, ITEM_KIND_DEVMODE),
    Group(7, kGroup7, ITEM_KIND_DEVMODE),     Group(8, kGroup8, ITEM_KIND_DEVMODE),
    Group(9, kGroup9, ITEM_KIND_DEVMODE),     Group(10, kGroup10, ITEM_KIND_DEVMODE),
    Group(11, kGroup11, ITEM_KIND_EXTENSION), Group(0, kGroup0, ITEM_KIND_PRINTER),
    Group(1, kGroup1, ITEM_KIND_PRINTER),     Group(2, kGroup2, ITEM_KIND_PRINTER),
    Group(3, kGroup3, ITEM_KIND_PRINTER),     Group(4, kGroup4, ITEM_KIND_DEVMODE),
    {ITEM_END_GROUP, nullptr, 0, 0},
};

// The ranges are inclusive and must not overlap, because ITEM_FindItem settles on the first one
// that holds the number. They may be wider than the rows: group 3 starts at 5633 although its
// lowest row is 5889. A row added outside its group's range would never be found until the range
// is widened.
const ItemGroupBounds g_ItemGroupBounds[ITEM_GROUP_COUNT + 1] = {
    {5, 257, 303},    {6, 304, 351},    {7, 352, 399},          {8, 400, 447},   {9, 448, 470},
    {10, 1281, 1376}, {11, 1793, 1865}, {0, 4097, 4368},        {1, 4609, 4640}, {2, 5121, 5204},
    {3, 5633, 8212},  {4, 1, 25},       {ITEM_END_GROUP, 0, 0},
};

// The search takes two steps, first the range and then a scan of that group's rows. For 463 the
// range 448 to 470 selects group 9, and the row at index 15 matches. The result points into the
// constant tables, so it stays valid for the life of the module and must not be freed.
const SettingItem* ITEM_FindItem(WORD wId) {
  for (const ItemGroupBounds* bounds = g_ItemGroupBounds; bounds->dwGroup != ITEM_END_GROUP; ++bounds) {
    // Both ends belong to the range: 303 is still in group 5, while 304 goes on to group 6.
    if (wId < bounds->wFirst || wId > bounds->wLast) continue;
    const SettingItem* items = nullptr;
    WORD count = 0;
    WORD kind = 0;
    // The two tables are joined by group number and not by position, so they could be ordered
    // differently. This exit is taken only if a range names a group that g_ItemGroups does not
    // have.
    if (!ITEM_FindGroup(bounds->dwGroup, &items, &count, &kind)) return nullptr;
    for (WORD i = 0; i < count; ++i) {
      // The comparison by number makes gaps and unsorted rows harmless. If a number stood twice in
      // a group, the earlier row would win.
      if (items[i].wId == wId) return &items[i];
    }
    // No later range can hold the number, as the ranges are disjoint, so the search ends here.
    // Setting 289, for instance, lies within group 5 but has no row.
    return nullptr;
  }
  // Numbers outside all ranges arrive here, such as 0, 26 or 471.
  return nullptr;
}

// Each out pointer may be null, so a caller can ask for the kind alone or merely whether a group
// exists.
INT ITEM_FindGroup(DWORD dwGroup, const SettingItem** ppItems, WORD* pcItems, WORD* pwKind) {
  // The walk stops at the end row at the latest, so the pointer is valid whatever number is
  // passed. Passing ITEM_END_GROUP itself, or a larger number such as 99, also stops there and
  // counts as not found.
  const ItemGroup* group = g_ItemGroups;
  while (group->dwGroup != ITEM_END_GROUP && group->dwGroup != dwGroup) ++group;
  // The outs are written on failure too, with the end row's null and zeros, so a loop over the
  // count simply does nothing. The kind is then 0, which equals ITEM_KIND_DEVMODE; only the return
  // value tells a missing group from a device-mode group.
  if (ppItems != nullptr) *ppItems = group->pItems;
  if (pcItems != nullptr) *pcItems = group->cItems;
  if (pwKind != nullptr) *pwKind = group->wKind;
  return group->dwGroup != ITEM_END_GROUP ? 1 : 0;
}
