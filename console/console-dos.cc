// The console at the DOS prompt: the screen goes out through DOS on
// standard output, in one write, and when that is the console the video
// BIOS clears the screen first.

#include "console/console.h"

#include <string_view>

#include "console/write_error.h"

namespace {

constexpr unsigned short kStandardOutput = 1;
constexpr unsigned short kStandardError = 2;

// DOS's error code for a full disk, which a short write means.
constexpr unsigned short kDiskFull = 0x27;

struct DosResult {
  bool failed;  // The carry flag.
  unsigned short value;
};

// INT 21h AH=40h: writes `size` bytes to a handle; AX is the count
// written, or the error code when the carry flag is set.
DosResult DosWrite(unsigned short handle, const char* data,
                   unsigned short size) {
  unsigned short ax = 0x4000;
  bool carry;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(carry)
               : "b"(handle), "c"(size), "d"(data)
               : "memory");
  return {carry, ax};
}

// INT 21h AX=4400h: the device information word of a handle. DOS returns
// it in DX, and in AX as well.
DosResult DosDeviceInformation(unsigned short handle) {
  unsigned short ax = 0x4400;
  unsigned short dx;
  bool carry;
  asm volatile("int $0x21" : "+a"(ax), "=d"(dx), "=@ccc"(carry) : "b"(handle));
  return {carry, dx};
}

// A device (bit 7) that is the console's output (bit 1).
bool IsConsole(unsigned short handle) {
  DosResult info = DosDeviceInformation(handle);
  return !info.failed && (info.value & 0x80) != 0 && (info.value & 0x02) != 0;
}

// Every video BIOS call below saves BP, which some BIOSes are known to
// destroy.

// INT 10h AH=0Fh: columns in AH, the active page in BH.
void VideoMode(unsigned char& columns, unsigned char& page) {
  unsigned short ax = 0x0f00;
  unsigned short bx;
  asm volatile("push %%bp; int $0x10; pop %%bp" : "+a"(ax), "=b"(bx));
  columns = static_cast<unsigned char>(ax >> 8);
  page = static_cast<unsigned char>(bx >> 8);
}

// The rows on screen less one, kept by EGA and later BIOSes in their data
// area at 0040:0084. Older ones leave 0 there and always have 25 rows.
unsigned char LastRow() {
  unsigned short ax;
  asm volatile(
      "pushw %%es; movw $0x40, %%ax; movw %%ax, %%es;"
      "movb %%es:0x84, %%al; popw %%es"
      : "=a"(ax));
  unsigned char last = static_cast<unsigned char>(ax);
  return last != 0 ? last : 24;
}

// INT 10h AH=08h: the colours of the cell at the cursor.
unsigned char AttributeAtCursor(unsigned char page) {
  unsigned short ax = 0x0800;
  unsigned short bx = static_cast<unsigned short>(page << 8);
  asm volatile("push %%bp; int $0x10; pop %%bp" : "+a"(ax) : "b"(bx));
  return static_cast<unsigned char>(ax >> 8);
}

// INT 10h AX=0600h: blanks the window from row 0, column 0 to the given
// bottom right corner in the given colours.
void BlankScreen(unsigned char attribute, unsigned char last_row,
                 unsigned char last_column) {
  unsigned short ax = 0x0600;
  unsigned short bx = static_cast<unsigned short>(attribute << 8);
  unsigned short cx = 0;
  unsigned short dx = static_cast<unsigned short>(last_row << 8 | last_column);
  asm volatile("push %%bp; int $0x10; pop %%bp"
               : "+a"(ax)
               : "b"(bx), "c"(cx), "d"(dx)
               : "memory");
}

// INT 10h AH=02h: the cursor of the page to the top left.
void CursorHome(unsigned char page) {
  unsigned short ax = 0x0200;
  unsigned short bx = static_cast<unsigned short>(page << 8);
  unsigned short dx = 0;
  asm volatile("push %%bp; int $0x10; pop %%bp" : "+a"(ax) : "b"(bx), "d"(dx));
}

// The short, conventional texts for the errors a write can meet.
struct DosError {
  unsigned short code;
  std::string_view text;
};

constexpr DosError kDosErrors[] = {
    {0x05, "Access denied"},   {0x06, "Invalid handle"},
    {0x13, "Write protected"}, {0x15, "Drive not ready"},
    {0x1d, "Write fault"},     {0x1f, "General failure"},
    {kDiskFull, "Disk full"},
};

// If the error stream fails too there is no one left to tell.
void WriteToErrorStream(std::string_view message) {
  DosWrite(kStandardError, message.data(),
           static_cast<unsigned short>(message.size()));
}

constexpr ErrorStream kErrorStream = {"\r\n", WriteToErrorStream};

// What the run has written since the last Flush, sent in one DOS write:
// CR LF and all, a screen goes out at once. Not in the console object,
// which a .COM holds in its file; the bss is not.
char gathered[4096];

class DosConsole final : public Console {
 public:
  bool Clear() override {
    // A file or another device gets the lines alone.
    if (!IsConsole(kStandardOutput)) return true;
    unsigned char columns, page;
    VideoMode(columns, page);
    BlankScreen(AttributeAtCursor(page), LastRow(),
                static_cast<unsigned char>(columns - 1));
    CursorHome(page);
    return true;
  }

  bool Write(std::string_view text) override { return Gather(text); }

  bool WriteLine(std::string_view text) override {
    return Gather(text) && Gather("\r\n");
  }

  bool Flush() override {
    unsigned short size = used_;
    used_ = 0;
    return Send(gathered, size);
  }

  void ReportWriteError() override {
    std::string_view reason;
    for (const DosError& known : kDosErrors) {
      if (known.code == error_) reason = known.text;
    }
    // A code without a text here is shown as its number.
    WriteErrorMessage(kErrorStream, reason, "DOS error ", error_);
  }

 private:
  bool Gather(std::string_view text) {
    if (text.size() > sizeof gathered - used_) {
      if (!Flush()) return false;
      if (text.size() > sizeof gathered)
        return Send(text.data(), static_cast<unsigned short>(text.size()));
    }
    for (char c : text) gathered[used_++] = c;
    return true;
  }

  bool Send(const char* data, unsigned short size) {
    if (size == 0) return true;
    DosResult result = DosWrite(kStandardOutput, data, size);
    if (result.failed) {
      error_ = result.value;
      return false;
    }
    if (result.value != size) {
      error_ = kDiskFull;
      return false;
    }
    return true;
  }

  unsigned short error_ = 0;
  unsigned short used_ = 0;
};

// Constant-initialized, as constinit makes the compiler check: no start-up
// code, which a .COM has no means to run.
constinit DosConsole standard_output;

}  // namespace

Console& SystemConsole() { return standard_output; }
