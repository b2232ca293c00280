// The fixed-size status records that the status exports copy to their
// callers. Numbers are little-endian 32-bit (signed unless said), texts are
// zero-terminated in fixed fields, and every record is cleared to zero before
// it is filled.
#pragma once

#include <cstddef>
#include <cstdint>

// A DateAndTime value: year (first octet x 256 + second), month, day, hour,
// minutes, seconds.
struct PSWDateTime {
  std::uint16_t wYear;
  std::uint16_t wMonth;
  std::uint16_t wDay;
  std::uint16_t wHour;
  std::uint16_t wMinute;
  std::uint16_t wSecond;
};

// hrStorageTable row.
struct PSWStorageInfo {
  std::int32_t lType;  // hrStorageType by the storage type table
  std::int32_t lAllocationUnits;
  std::int32_t lSize;
  char szDescription[256];
};

// hrDeviceTable row.
struct PSWDeviceInfo {
  std::int32_t lType;  // hrDeviceType by the device type table
  std::int32_t lStatus;
  char szDescription[256];
};

// hrPrinterTable: status and the first four octets of the detected error state.
struct PSWPrinterInfo {
  std::int32_t lStatus;
  std::uint8_t abErrorState[4];
};

// prtInputTable row.
struct PSWInputTrayInfo {
  std::int32_t lType;
  std::int32_t lDimUnit;
  std::int32_t lDeclaredFeedDimension;
  std::int32_t lDeclaredCrossFeedDimension;
  std::int32_t lChosenFeedDimension;
  std::int32_t lChosenCrossFeedDimension;
  std::int32_t lCapacityUnit;
  std::int32_t lMaxCapacity;
  std::int32_t lCurrentLevel;
  std::int32_t lStatus;
  char szMediaName[64];
  char szName[64];
  char szDescription[256];
  char szMediaType[64];
  char szMediaColor[64];
};

// prtOutputTable row.
struct PSWOutputTrayInfo {
  std::int32_t lType;
  std::int32_t lStatus;
  char szName[64];
  char szDescription[256];
};

// prtMarkerSuppliesTable row of a toner (type 3).
struct PSWTonerInfo {
  std::int32_t lSupplyUnit;
  std::int32_t lMaxCapacity;
  std::int32_t lLevel;
  char szDescription[256];
};

// prtAlertTable row.
struct PSWAlertInfo {
  std::int32_t lSeverity;
  std::int32_t lGroup;
  std::int32_t lGroupIndex;
  std::int32_t lLocation;
  std::int32_t lCode;
  char szDescription[256];
};

// A row of the maker's job tables.
struct PSWJobInfo {
  std::int32_t lJobType;  // by the job type table
  std::int32_t lJobClass;
  std::uint32_t dwFirstCount;
  std::uint32_t dwSecondCount;
  char szFirstText[256];
  char szSecondText[256];
  char szThirdText[256];
  PSWDateTime stFirstTime;
  PSWDateTime stSecondTime;
  PSWDateTime stThirdTime;
};

static_assert(sizeof(PSWDateTime) == 12);
static_assert(offsetof(PSWDateTime, wMonth) == 2 && offsetof(PSWDateTime, wSecond) == 10);
static_assert(sizeof(PSWStorageInfo) == 268);
static_assert(offsetof(PSWStorageInfo, lAllocationUnits) == 4 && offsetof(PSWStorageInfo, lSize) == 8 &&
              offsetof(PSWStorageInfo, szDescription) == 12);
static_assert(sizeof(PSWDeviceInfo) == 264);
static_assert(offsetof(PSWDeviceInfo, lStatus) == 4 && offsetof(PSWDeviceInfo, szDescription) == 8);
static_assert(sizeof(PSWPrinterInfo) == 8);
static_assert(offsetof(PSWPrinterInfo, abErrorState) == 4);
static_assert(sizeof(PSWInputTrayInfo) == 552);
static_assert(offsetof(PSWInputTrayInfo, lDimUnit) == 4 && offsetof(PSWInputTrayInfo, lDeclaredFeedDimension) == 8 &&
              offsetof(PSWInputTrayInfo, lDeclaredCrossFeedDimension) == 12 &&
              offsetof(PSWInputTrayInfo, lChosenFeedDimension) == 16 &&
              offsetof(PSWInputTrayInfo, lChosenCrossFeedDimension) == 20 &&
              offsetof(PSWInputTrayInfo, lCapacityUnit) == 24 && offsetof(PSWInputTrayInfo, lMaxCapacity) == 28 &&
              offsetof(PSWInputTrayInfo, lCurrentLevel) == 32 && offsetof(PSWInputTrayInfo, lStatus) == 36 &&
              offsetof(PSWInputTrayInfo, szMediaName) == 40 && offsetof(PSWInputTrayInfo, szName) == 104 &&
              offsetof(PSWInputTrayInfo, szDescription) == 168 && offsetof(PSWInputTrayInfo, szMediaType) == 424 &&
              offsetof(PSWInputTrayInfo, szMediaColor) == 488);
static_assert(sizeof(PSWOutputTrayInfo) == 328);
static_assert(offsetof(PSWOutputTrayInfo, lStatus) == 4 && offsetof(PSWOutputTrayInfo, szName) == 8 &&
              offsetof(PSWOutputTrayInfo, szDescription) == 72);
static_assert(sizeof(PSWTonerInfo) == 268);
static_assert(offsetof(PSWTonerInfo, lMaxCapacity) == 4 && offsetof(PSWTonerInfo, lLevel) == 8 &&
              offsetof(PSWTonerInfo, szDescription) == 12);
static_assert(sizeof(PSWAlertInfo) == 276);
static_assert(offsetof(PSWAlertInfo, lGroup) == 4 && offsetof(PSWAlertInfo, lGroupIndex) == 8 &&
              offsetof(PSWAlertInfo, lLocation) == 12 && offsetof(PSWAlertInfo, lCode) == 16 &&
              offsetof(PSWAlertInfo, szDescription) == 20);
static_assert(sizeof(PSWJobInfo) == 820);
static_assert(offsetof(PSWJobInfo, lJobClass) == 4 && offsetof(PSWJobInfo, dwFirstCount) == 8 &&
              offsetof(PSWJobInfo, dwSecondCount) == 12 && offsetof(PSWJobInfo, szFirstText) == 16 &&
              offsetof(PSWJobInfo, szSecondText) == 272 && offsetof(PSWJobInfo, szThirdText) == 528 &&
              offsetof(PSWJobInfo, stFirstTime) == 784 && offsetof(PSWJobInfo, stSecondTime) == 796 &&
              offsetof(PSWJobInfo, stThirdTime) == 808);
