// Screen records and the system settings record.
#include "project/screen_records.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/document/vx_document.h"
#include "project/record_places.h"

namespace kv::project {
namespace {

// ---- screen record ---------------------------------------------------------------------
// position: width
//   0..39: backgroundKind, backColor, pattern, patternBackColor, patternFrontColor: 8 each
//   40: 50 pictureName   90..177: the eleven numbers from pictureMode to closeButton: 8 each
//   178: 40 title         218: 30 blanks
constexpr size_t kPicture = 40, kAfterPicture = 90, kTitle = 178;

// The numbers of an entry in record order, before and after the picture name.
template <typename T>  // ScreenTableEntry, const or not
auto Head(T& e) {
  // Pointers let one list serve both directions: a const entry gives pointers to read from, a
  // mutable one pointers to fill. The order is the record format: element i lies at 8 * i, and the
  // five fields end at 40, where the picture name starts.
  return std::array{&e.backgroundKind, &e.backColor, &e.pattern, &e.patternBackColor, &e.patternFrontColor};
}
template <typename T>  // ScreenTableEntry, const or not
auto Tail(T& e) {
  // Eleven fields of 8 from position 90 end at 178, the start of the title. Another member here
  // would move the title and the length of the record.
  return std::array{&e.pictureMode, &e.pictureOff, &e.pageKind, &e.width,    &e.height,     &e.placement,
          &e.reserved,    &e.posX,       &e.posY,     &e.titleBar, &e.closeButton};
}
// Used for error messages. The index is shared with Head, so both lists must keep the same order.
constexpr const char* kHeadNames[] = {"backgroundKind", "backColor", "pattern", "patternBackColor",
                                      "patternFrontColor"};
// Paired by index with Tail, in the same way.
constexpr const char* kTailNames[] = {"pictureMode", "pictureOff", "pageKind", "width",
                                      "height",      "placement",  "reserved", "posX",
                                      "posY",        "titleBar",   "closeButton"};

// ---- system settings record -------------------------------------------------------------
constexpr size_t kLinkRecord = 78, kPanel = 156, kPasswords = 200, kUserLevel = 264,
                 kHmiStatus = 265, kItemRecord = 36, kClockSwitches = 625, kClockDirections = 637,
                 kClockAddresses = 669, kPlcControl = 797, kCollector = 1157, kAccess = 1539,
                 kCompileMode = 1561, kCustomSize = 1662, kRetention = 1678;

template <typename T>  // LinkSettings, const or not
auto LinkNumbers(T& l) {
  // Fourteen numbers of 4 make 56 bytes; with the link number (2) and the name (20) that is 78,
  // the value of kLinkRecord. Two links therefore end at 156, where the panel numbers start.
  return std::array{&l.connectionKind, &l.deviceMaker, &l.deviceModel, &l.port,        &l.addressInterval,
          &l.baudRate,       &l.dataBits,    &l.parity,      &l.stopBits,    &l.panelStation,
          &l.plcStation,     &l.commTimeMs,  &l.retries,     &l.addressMode};
}
// Same order as LinkNumbers; a swap here would put the wrong field name into a refusal.
constexpr const char* kLinkNames[] = {"connectionKind", "deviceMaker", "deviceModel", "port",
                                      "addressInterval", "baudRate",   "dataBits",    "parity",
                                      "stopBits",       "panelStation", "plcStation", "commTimeMs",
                                      "retries",        "addressMode"};

// Positions 156..199, in record order.
template <typename T>  // SystemSettings, const or not
auto PanelNumbers(T& s) {
  // Eleven numbers of 4 from 156 end at 200, where the passwords start.
  return std::array{&s.panelModel,         &s.displayMode,   &s.screenWidth,   &s.screenHeight,
          &s.startScreen,        &s.blinkTenths,   &s.screenSaverMinutes, &s.panelSetting5,
          &s.panelSetting6,      &s.alarmSound,    &s.touchSound};
}
// Same order as PanelNumbers.
constexpr const char* kPanelNames[] = {"panelModel",  "displayMode", "screenWidth",
                                       "screenHeight", "startScreen", "blinkTenths",
                                       "screenSaverMinutes", "panelSetting5", "panelSetting6",
                                       "alarmSound",  "touchSound"};

// Positions 1678..1741: read one by one until a field of eight blanks.
template <typename T>  // SystemSettings, const or not
auto Retention(T& s) {
  // The order matters twice: it sets the positions, and it decides which options keep their
  // defaults when the reader stops at a blank field.
  return std::array{&s.retainHistoryData, &s.retainHistoryAlarms, &s.retainInternalRegisters,
          &s.showMousePointer,  &s.highSpeedLink1,      &s.highSpeedLink2,
          &s.showLevelLock,     &s.englishKeyboard};
}
// Same order as Retention.
constexpr const char* kRetentionNames[] = {"retainHistoryData", "retainHistoryAlarms",
                                           "retainInternalRegisters", "showMousePointer",
                                           "highSpeedLink1", "highSpeedLink2", "showLevelLock",
                                           "englishKeyboard"};

// An item record: enabled, link, device, station (4 each), number and type (10 each).
void WriteItem(RecordWriter& w, const PlcItem& item) {
  // Four numbers of 4 and two texts of 10 make 36 bytes, the value of kItemRecord. Device comes
  // before station and number before type, the reverse of WriteAddressGroup, so the two address
  // layouts cannot be exchanged.
  w.Number("enabled", item.enabled, 4);
  w.Number("link", item.address.link, 4);
  w.Number("device", item.address.device, 4);
  w.Number("station", item.address.station, 4);
  w.Text("number", item.address.number, 10);
  w.Text("type", item.address.type, 10);
}
// Reads the offsets that WriteItem produces. The texts end at their first blank, so a number or
// type with a blank inside would come back shortened.
void ReadItem(const RecordReader& r, size_t at, PlcItem& item) {
  item.enabled = r.Number(at, 4);
  item.address.link = r.Number(at + 4, 4);
  item.address.device = r.Number(at + 8, 4);
  item.address.station = r.Number(at + 12, 4);
  item.address.number = r.CutAtBlank(at + 16, 10);
  item.address.type = r.CutAtBlank(at + 26, 10);
}

// A clock address: link, device, station (4 each), number and type (10 each).
void WriteClockAddress(RecordWriter& w, const StoredAddress& a) {
  // The same fields as an item without the enabled number: 12 + 20 = 32 bytes, the step the
  // settings reader uses between clock addresses.
  w.Number("link", a.link, 4);
  w.Number("device", a.device, 4);
  w.Number("station", a.station, 4);
  w.Text("number", a.number, 10);
  w.Text("type", a.type, 10);
}
// Counterpart of WriteClockAddress; the offsets are those of ReadItem less the 4 bytes of the
// enabled number.
void ReadClockAddress(const RecordReader& r, size_t at, StoredAddress& a) {
  a.link = r.Number(at, 4);
  a.device = r.Number(at + 4, 4);
  a.station = r.Number(at + 8, 4);
  a.number = r.CutAtBlank(at + 12, 10);
  a.type = r.CutAtBlank(at + 22, 10);
}

// Keeps the first refusal of the writers of one record.
struct Refusal {
  // One settings record is put together from several writers, each with its own error. Taking them
  // in record order makes the reported refusal the first one in the record.
  std::optional<RecordError> error;
  void Take(const RecordWriter& w) {
    if (!error && w.error()) error = w.error();
  }
};

}  // namespace

// Builds the 248 bytes of one screen: 40 + 50 + 88 + 40 + 30. The text is handed out even after a
// refusal, with blanks in the refused field, so a caller must look at the returned error before
// storing it.
std::optional<RecordError> WriteScreenRecord(const ScreenTableEntry& entry, int index, std::string& out) {
  const ScreenTableEntry& e = entry;
  RecordWriter w("ScreenTable");
  // The index becomes the entry number in a refusal, which tells the user which screen is at
  // fault.
  w.Entry(index);
  // The bounds 5 here and 11 below repeat the lengths of Head and Tail and must change with them.
  for (size_t i = 0; i < 5; ++i) w.Number(kHeadNames[i], *Head(e)[i], 8);
  w.Text("pictureName", entry.pictureName, 50);
  for (size_t i = 0; i < 11; ++i) w.Number(kTailNames[i], *Tail(e)[i], 8);
  w.Text("title", entry.title, 40);
  w.Blanks(30);
  out = w.text();
  return w.error();
}

// Needs no length check: fields past the end of a short record are read as empty, and both texts
// then come back empty.
void ReadScreenRecord(std::string_view record, ScreenTableEntry& e) {
  const RecordReader r(record);
  for (size_t i = 0; i < 5; ++i) *Head(e)[i] = r.Number(8 * i, 8);
  // A screen without a picture has 50 blanks here and must give an empty name; Trimmed would leave
  // one blank.
  e.pictureName = r.TrimmedToEmpty(kPicture, 50);
  for (size_t i = 0; i < 11; ++i) *Tail(e)[i] = r.Number(kAfterPicture + 8 * i, 8);
  e.title = r.TrimmedToEmpty(kTitle, 40);
}

// Appends the blocks in the order of the position constants. No offsets are used while writing, so
// a block of the wrong length would silently shift what follows; the complete record has 1772
// bytes. Each block gets its own writer so that a refusal names the table it came from.
std::optional<RecordError> WriteSystemSettingsRecord(const ProjectTables& tables, std::string& out) {
  const ProjectTables& t = tables;
  Refusal refusal;
  std::string text;
  for (int p = 0; p < 2; ++p) {
    RecordWriter w("LinkSettings");
    // A refusal in the link block carries 0 or 1 as its entry, the index of the link.
    w.Entry(p);
    w.Text("linkNumber", t.links[size_t(p)].linkNumber, 2);
    w.Text("linkName", t.links[size_t(p)].linkName, 20);
    for (size_t i = 0; i < 14; ++i) w.Number(kLinkNames[i], *LinkNumbers(t.links[size_t(p)])[i], 4);
    refusal.Take(w);
    text += w.text();
  }
  const SystemSettings& s = t.system;
  {
    RecordWriter w("SystemSettings");
    for (size_t i = 0; i < 11; ++i) w.Number(kPanelNames[i], *PanelNumbers(s)[i], 4);
    // Eight passwords of 8 places run from 200 to 264, and the one digit of the user level ends at
    // 265, the start of the status items.
    for (int32_t password : s.levelPasswords) w.Number("levelPasswords", password, 8);
    w.Number("defaultUserLevel", s.defaultUserLevel, 1);
    refusal.Take(w);
    text += w.text();
  }
  // Both item tables share one layout, and the table name passed in tells them apart in a refusal.
  // Ten items of 36 bytes fill the 360 bytes from 265 to 625, and likewise from 797 to 1157, so
  // kPlcItemCount is bound to these positions.
  auto items = [&](const char* table, const std::array<PlcItem, kPlcItemCount>& list) {
    RecordWriter w(table);
    for (int k = 0; k < kPlcItemCount; ++k) {
      w.Entry(k);
      WriteItem(w, list[size_t(k)]);
    }
    refusal.Take(w);
    text += w.text();
  };
  items("HmiStatusTable", t.hmiStatus);
  {
    RecordWriter w("ClockSettings");
    // Three switches of 4 end at 637, two directions of 16 at 669, and four addresses of 32 at
    // 797.
    for (int32_t on : t.clock.clockSwitches) w.Number("clockSwitches", on, 4);
    for (int d = 0; d < 2; ++d) {
      const ClockDirection& dir = t.clock.directions[size_t(d)];
      w.Entry(d);
      w.Number("clockDataType", dir.clockDataType, 4);
      w.Number("clockLength", dir.clockLength, 4);
      w.Number("clockStartMode", dir.clockStartMode, 4);
      w.Number("clockIntervalSeconds", dir.clockIntervalSeconds, 4);
    }
    for (int a = 0; a < 4; ++a) {
      // The entry numbers start again at 0 here, so entry 1 can mean a direction or an address;
      // the field name tells which.
      w.Entry(a);
      WriteClockAddress(w, t.clock.clockAddresses[size_t(a)]);
    }
    refusal.Take(w);
    text += w.text();
  }
  items("PlcControlTable", t.plcControl);
  {
    RecordWriter w("SystemSettings");
    w.Number("collectorCount", s.collectorCount, 4);
    w.Number("recipesEnabled", s.recipesEnabled, 4);
    w.Number("screenSaverScreenOn", s.screenSaverScreenOn, 1);
    w.Number("screenSaverScreen", s.screenSaverScreen, 4);
    w.Number("loadScreenOn", s.loadScreenOn, 1);
    w.Number("loadScreen", s.loadScreen, 4);
    w.Number("loadScreenSeconds", s.loadScreenSeconds, 1);
    // The seven numbers above take 19 bytes, 1157 to 1175. With 363 blanks the block ends at 1539,
    // the start of the access settings.
    w.Blanks(363);
    refusal.Take(w);
    text += w.text();
  }
  {
    RecordWriter w("AccessSettings");
    const AccessSettings& a = t.access;
    // The access block takes 22 bytes, four flags of one place and texts of 10 and 8, and ends at
    // 1561, the position of the compile mode.
    w.Flag("uploadNeedsPassword", a.uploadNeedsPassword);
    w.Text("uploadPassword", a.uploadPassword, 10);
    w.Flag("topLevelPasswordOn", a.topLevelPasswordOn);
    w.Flag("topLevelUpload", a.topLevelUpload);
    w.Flag("topLevelOperate", a.topLevelOperate);
    w.Text("topLevelPassword", a.topLevelPassword, 8);
    refusal.Take(w);
    text += w.text();
  }
  {
    RecordWriter w("SystemSettings");
    w.Flag("compileMode", s.compileMode);
    // The flag at 1561 and these blanks lead to 1662, the position of the custom size.
    w.Blanks(100);
    w.Number("customWidth", s.customWidth, 8);
    w.Number("customHeight", s.customHeight, 8);
    // The writer fills all eight fields, so a record made here has no blank field to stop the
    // reader unless a value was refused.
    for (size_t i = 0; i < 8; ++i) w.Number(kRetentionNames[i], *Retention(s)[i], 8);
    w.Blanks(30);
    refusal.Take(w);
    text += w.text();
  }
  // Handed out even when something was refused; SaveSystemSettings drops it in that case.
  out = std::move(text);
  return refusal.error;
}

// Reads by fixed position and accepts records that end early. Up to the collector block fields are
// read without a check; from the access settings on, the length decides between the stored value,
// a default, and leaving the table as it is.
void ReadSystemSettingsRecord(std::string_view record, ProjectTables& t) {
  const RecordReader r(record);
  const size_t length = r.size();
  for (size_t p = 0; p < 2; ++p) {
    LinkSettings& l = t.links[p];
    const size_t at = kLinkRecord * p;
    l.linkNumber = r.CutAtBlank(at, 2);
    // A name of blanks comes back as one blank, not as an empty text.
    l.linkName = r.Trimmed(at + 2, 20);
    for (size_t i = 0; i < 14; ++i) *LinkNumbers(l)[i] = r.Number(at + 22 + 4 * i, 4);
  }
  SystemSettings& s = t.system;
  for (size_t i = 0; i < 11; ++i) *PanelNumbers(s)[i] = r.Number(kPanel + 4 * i, 4);
  for (size_t i = 0; i < 8; ++i) s.levelPasswords[i] = r.Number(kPasswords + 8 * i, 8);
  s.defaultUserLevel = r.Number(kUserLevel, 1);
  // The two item tables lie apart in the record but have equal length and layout, so one loop
  // reads both.
  for (size_t k = 0; k < size_t(kPlcItemCount); ++k) {
    ReadItem(r, kHmiStatus + kItemRecord * k, t.hmiStatus[k]);
    ReadItem(r, kPlcControl + kItemRecord * k, t.plcControl[k]);
  }
  for (size_t i = 0; i < 3; ++i) t.clock.clockSwitches[i] = r.Number(kClockSwitches + 4 * i, 4);
  for (size_t d = 0; d < 2; ++d) {
    ClockDirection& dir = t.clock.directions[d];
    const size_t at = kClockDirections + 16 * d;
    dir.clockDataType = r.Number(at, 4);
    dir.clockLength = r.Number(at + 4, 4);
    dir.clockStartMode = r.Number(at + 8, 4);
    dir.clockIntervalSeconds = r.Number(at + 12, 4);
  }
  for (size_t a = 0; a < 4; ++a) ReadClockAddress(r, kClockAddresses + 32 * a, t.clock.clockAddresses[a]);
  s.collectorCount = r.Number(kCollector, 4);
  s.recipesEnabled = r.Number(kCollector + 4, 4);
  // From here the fields are no longer all 4 wide: the switches and the seconds take one place,
  // which gives the offsets 8, 9, 13, 14 and 18.
  s.screenSaverScreenOn = r.Number(kCollector + 8, 1);
  s.screenSaverScreen = r.Number(kCollector + 9, 4);
  s.loadScreenOn = r.Number(kCollector + 13, 1);
  s.loadScreen = r.Number(kCollector + 14, 4);
  s.loadScreenSeconds = r.Number(kCollector + 18, 1);

  AccessSettings& a = t.access;
  // A record of 1539 bytes or fewer holds no access settings, and those of the project loaded
  // before must not remain.
  if (length < kAccess + 1) {
    a = AccessSettings{};
  } else {
    a.uploadNeedsPassword = r.Number(kAccess, 1);
    a.uploadPassword = r.CutAtBlank(kAccess + 1, 10);
    a.topLevelPasswordOn = r.Number(kAccess + 11, 1);
    a.topLevelUpload = r.Number(kAccess + 12, 1);
    a.topLevelOperate = r.Number(kAccess + 13, 1);
    a.topLevelPassword = r.CutAtBlank(kAccess + 14, 8);
    // Needs at least 1562 bytes. In a shorter record the compile mode keeps the value it had in
    // the table.
    if (length > kCompileMode) s.compileMode = r.Number(kCompileMode, 1);
  }
  // Zeros stand for a record that ends before the custom size.
  s.customWidth = s.customHeight = 0;
  if (length > kCustomSize) {
    s.customWidth = r.Number(kCustomSize, 8);
    s.customHeight = r.Number(kCustomSize + 8, 8);
  }
  const auto retention = Retention(s);
  // All eight options are cleared first, so none survives from the tables' former content.
  for (size_t i = 0; i < 8; ++i) *retention[i] = 0;
  // Must follow the loop above, which has just cleared these two as well. They stay 1 if the
  // record ends early or a blank field comes before theirs.
  s.showMousePointer = s.showLevelLock = 1;
  // The options are read from 1695 bytes on, when the record reaches past the first two fields.
  if (length > kRetention + 16) {
    for (size_t i = 0; i < 8; ++i) {
      // The first blank field ends the reading, and the options behind it keep their defaults. If
      // the fourth field is blank, the first three are taken, the mouse pointer and level lock
      // stay 1 and the rest stay 0.
      if (r.Field(kRetention + 8 * i, 8) == "        ") break;
      *retention[i] = r.Number(kRetention + 8 * i, 8);
    }
  }
}

// Works in two passes: the records of all screens are built before the first is stored. A refusal
// on screen 5 therefore leaves the descriptions of screens 0 to 4 untouched as well.
std::optional<RecordError> SaveScreenTable(const ProjectTables& tables, vx::VxDocument& document) {
  // Sheets beyond the size of the table have no entry and get no record.
  const int sheets = std::min(document.GetSheetCount(), kScreenTableEntries);
  // A negative count would turn into a huge size_t, hence the lower bound of 0.
  std::vector<std::string> records(size_t(std::max(sheets, 0)));
  for (int i = 0; i < sheets; ++i)
    if (auto error = WriteScreenRecord(tables.screens[size_t(i)], i, records[size_t(i)])) return error;
  for (int i = 0; i < sheets; ++i) SetDescriptionText(*document.GetSheet(i), records[size_t(i)]);
  return std::nullopt;
}

// Fills the whole table: screens with a record from their sheet, the others as new entries. New
// entries take width and height from tables.system, so the system settings have to be loaded
// first.
void LoadScreenTable(ProjectTables& tables, const vx::VxDocument& document) {
  const int sheets = std::min(document.GetSheetCount(), kScreenTableEntries);
  int i = 0;
  for (; i < sheets; ++i) {
    const std::string record = DescriptionText(document.GetSheet(i));
    // The first sheet without a record ends the loading. Later sheets get new entries too, even if
    // they carry a description.
    if (record.empty()) break;
    ReadScreenRecord(record, tables.screens[size_t(i)]);
  }
  // Goes on with the i at which the loop above stopped.
  for (; i < kScreenTableEntries; ++i) tables.screens[size_t(i)] = NewScreenEntry(tables.system);
}

std::optional<RecordError> SaveSystemSettings(const ProjectTables& tables, vx::VxDocument& document) {
  vx::VxSheet* sheet = document.GetSheet(0);
  // A document without sheets is no error; there is just no place for the record.
  if (!sheet) return std::nullopt;
  std::string record;
  // The hint is set after this check, so a refusal keeps the former record in the document.
  if (auto error = WriteSystemSettingsRecord(tables, record)) return error;
  SetHintText(*sheet, record);
  return std::nullopt;
}

// The record lies in the Hint of sheet 0, while its Description holds screen record 0. Without a
// record the tables stay as they are, they are not reset.
void LoadSystemSettings(ProjectTables& tables, const vx::VxDocument& document) {
  const std::string record = HintText(document.GetSheet(0));
  if (!record.empty()) ReadSystemSettingsRecord(record, tables);
}

}  // namespace kv::project
