#include "door/status_bar.h"

#include "door/clock_texts.h"
#include "door/door_session.h"
#include "door/fossil_link.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/screen_primitives.h"
#include "screenkit/text_helpers.h"

namespace {

const char* TrueFalse(bool flag) { return flag ? "TRUE" : "FALSE"; }

std::string Cut80(std::string text) {
  if (text.size() > 80) text.resize(80);
  return text;
}

// A caller whose terminal takes UTF-8 is marked on the bar; a CP437
// caller's bar is the same as ever.
bool CallerUtf8() { return DoorSession().Charset == CallerCharset::kUtf8; }
std::string CharsetFigure() { return CallerUtf8() ? " UTF-8" : ""; }
// The 16 blanks between the help key and the minutes on the one-line bar.
std::string CharsetGap() { return CallerUtf8() ? "    UTF-8       " : std::string(16, ' '); }

uint8_t StatusAttr() {
  return static_cast<uint8_t>((DoorSession().StatusBarFore & 15) + 16 * (DoorSession().StatusBarBack & 7));
}

}  // namespace

namespace {

// What a piece of a bar shows after its label.
enum class BarValue {
  kNone,
  kName,
  kStartTime,
  kTimeLeft,
  kBaud,
  kBaudAndCharset,  // the speed, and " UTF-8" for a UTF-8 caller
  kCharsetGap,      // the 16 columns between the help key and the minutes
  kDate,
  kTime,
  kComPort,
  kLocal,
  kExitProg,
  kCarrier,
};

// One piece of a row: the label and its value, then blanks up to the
// column `padTo` (0: none). A row is cut at column 80.
struct BarField {
  const char* label;
  BarValue value;
  int padTo;
};

constexpr int kMaxBarFields = 6;

struct BarRowLayout {
  int row;  // 1-25
  BarField fields[kMaxBarFields];
};

struct BarLayout {
  int16_t type;
  int16_t bottomRow;  // the last row scrolling text may use; 0: left as it is
  int rowCount;
  BarRowLayout rows[2];
};

constexpr BarRowLayout NameTimeRow(int row) {
  return {row,
          {{" Name: ", BarValue::kName, 40},
           {"Started: ", BarValue::kStartTime, 63},
           {" Time Left: ", BarValue::kTimeLeft, 80}}};
}

// Every bar the door draws: 0 none, 1 one line, 2 two lines at the bottom,
// 3 two lines at the top, 4 the sysop keys' help (ALT-F1), 10 the line's state.
constexpr BarLayout kBarLayouts[] = {
    {0, 25, 0, {}},
    {1,
     24,
     1,
     {{25,
       {{" ", BarValue::kName, 35},
        {"ALT-F1 for HELP", BarValue::kCharsetGap, 0},
        {"Timeleft: ", BarValue::kTimeLeft, 0},
        {" ", BarValue::kNone, 0}}}}},
    {2,
     23,
     2,
     {NameTimeRow(24),
      {25,
       {{"  Bps: ", BarValue::kBaudAndCharset, 24},
        {"Date: ", BarValue::kDate, 40},
        {"Current: ", BarValue::kTime, 62},
        {"ALT-F1 for HELP", BarValue::kNone, 80}}}}},
    {3,
     25,
     2,
     {NameTimeRow(1),
      {2,
       {{"  bps: ", BarValue::kBaud, 16},
        {"Date :", BarValue::kDate, 40},
        {"Current: ", BarValue::kTime, 62},
        {"  ALT-F1 for HELP", BarValue::kNone, 80}}}}},
    {4,
     0,
     1,
     {{25,
       {{"  \030/\031 Mins    ALT: L=Local C=Chat D=DOS Shell S=Snoop B=Status Bar T=Twit User   ",
         BarValue::kNone, 0}}}}},
    {10,
     23,
     2,
     {{24,
       {{"  Bps: ", BarValue::kBaud, 26},
        {"ComPort: ", BarValue::kComPort, 51},
        {"Local: ", BarValue::kLocal, 76},
        {"ExitProg: ", BarValue::kExitProg, 0}}},
      {25, {{" Carrier Detect: ", BarValue::kCarrier, 26}, {"", BarValue::kNone, 80}}}}},
};

const BarLayout* FindBarLayout(int16_t type) {
  for (const BarLayout& layout : kBarLayouts)
    if (layout.type == type) return &layout;
  return nullptr;
}

std::string BarValueText(BarValue value, const std::string& timeText, const std::string& dateText) {
  const DoorSessionRec& session = DoorSession();
  switch (value) {
    case BarValue::kNone:
      return "";
    case BarValue::kName:
      return session.UserName;
    case BarValue::kStartTime:
      return session.StartTime;
    case BarValue::kTimeLeft:
      return std::to_string(session.TimeLeft);
    case BarValue::kBaud:
      return std::to_string(session.BaudRate);
    case BarValue::kBaudAndCharset:
      return std::to_string(session.BaudRate) + CharsetFigure();
    case BarValue::kCharsetGap:
      return CharsetGap();
    case BarValue::kDate:
      return dateText;
    case BarValue::kTime:
      return timeText;
    case BarValue::kComPort:
      return std::to_string(session.ComPort);
    case BarValue::kLocal:
      return TrueFalse(session.LocalMode);
    case BarValue::kExitProg:
      return TrueFalse(session.EndRequest);
    case BarValue::kCarrier:
      return TrueFalse(CarrierDetected());
  }
  return "";
}

}  // namespace

int StatusBarRows(int16_t type, int rows[2], std::string texts[2]) {
  const BarLayout* layout = FindBarLayout(type);
  if (!layout) return 0;
  std::string timeText, dateText;
  GetClockTexts(timeText, dateText);
  for (int i = 0; i < layout->rowCount; ++i) {
    std::string text;
    for (const BarField& field : layout->rows[i].fields) {
      if (!field.label) break;
      text += field.label + BarValueText(field.value, timeText, dateText);
      if (field.padTo > 0) text = PadRight(text, field.padTo);
    }
    rows[i] = layout->rows[i].row;
    texts[i] = Cut80(text);
  }
  return layout->rowCount;
}

void DrawStatusBar(int16_t type) {
  uint16_t shape = SaveCursorShape();
  SetCursorShape(255, 255);
  uint16_t position = GetCursorPos();
  const BarLayout* layout = FindBarLayout(type);
  if (layout && layout->bottomRow > 0) DoorSession().BottomRow = layout->bottomRow;
  int rows[2];
  std::string texts[2];
  int count = StatusBarRows(type, rows, texts);
  for (int i = 0; i < count; ++i) FastWrite(0, rows[i] - 1, StatusAttr(), texts[i]);
  SetCursorPos(position);
  RestoreCursorShape(shape);
}
