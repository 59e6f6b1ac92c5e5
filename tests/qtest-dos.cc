// QTEST.COM, a DOS program for the DOS suite alone, which cannot see the
// screen, set the text mode, pass a long command tail or make a write fail
// from outside DOSBox:
//
//   QTEST PAINT [XX]  fills the page shown with a pattern in colours that
//                     no clear would use (XX, two hexadecimal digits; 1E,
//                     yellow on blue, if not given), and puts its cursor
//                     mid-screen, at row 12, column 40
//   QTEST SAVE FILE   writes the page shown to FILE: its rows of
//                     characters, a row "cursor ROW COLUMN", then its rows
//                     of attributes, each cell as two hexadecimal digits
//   QTEST TEXT ROWS   sets the 80-column text mode, showing page 0, in 25
//                     rows or, with ROWS 50, in 50
//   QTEST PAGE N      shows page N, 0 to 7
//   QTEST RUN TAIL OUT ERR  runs QHINT.COM with the command tail that the
//                     file TAIL holds (up to 127 characters, more than
//                     DOSBox's shell passes), its standard output added to
//                     the file OUT, as >> does, and its error stream the
//                     file ERR; exits with its exit status
//   QTEST FAIL TAIL   runs QHINT.COM with the command tail TAIL, its
//                     standard output a file opened read-only, so that
//                     every write fails, and its error stream FAILERR.TXT;
//                     writes its exit status to FAILSTAT.TXT
//   QTEST ERROR N ERR  runs QHINT.COM with the command tail " nebil" and
//                     its error stream the file ERR, while DOS fails every
//                     write to standard output with error code N (decimal,
//                     0 to 65535), one that no real device may give; exits
//                     with its exit status
//   QTEST COUNT FILE TAIL  runs QHINT.COM with the command tail TAIL and
//                     this program's handles, while counting the DOS
//                     writes (INT 21h AH=40h) to its standard output;
//                     writes "writes N" to FILE
//   QTEST LAUNCH TAIL  runs QHINT.COM with the command tail TAIL, its
//                     handles this program's, started as a careless
//                     launcher may start it: the top half of ESP not zero,
//                     the direction flag set; exits with its exit status
//   QTEST DIRTY       fills the memory after its own file, up to the stack,
//                     with bytes other than zero, for the next program
//   QTEST RUNTIME FILE  checks the DOS run-time (app/crt-dos.cc) from
//                     inside a .COM: that the start-up cleared the bss,
//                     which after QTEST DIRTY held other bytes, and the C
//                     library functions; writes to FILE the name of each
//                     check that failed, then "end"
//
// Built like qhint.com, with the same linker script and start-up code.

#include <cstddef>
#include <cstring>
#include <string_view>

#include "console/decimal.h"

extern "C" const unsigned char dos_psp[256];
// The bss, from the linker script.
extern "C" unsigned char __bss_start[], __bss_end[];

asm(R"(
  # DosExec(name, block): INT 21h AX=4B00h, which may destroy every
  # register but CS:IP, so the stack is put back from CS. Returns 0, or
  # DOS's error code.
  .text
  .globl DosExec
DosExec:
  pushl %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  movl 20(%esp), %edx
  movl 24(%esp), %ebx
  movw %sp, %cs:exec_sp
  movw $0x4b00, %ax
  # DOS promises neither the top half of ESP nor the direction flag to the
  # program it starts, and this leaves both as a careless launcher may.
  cmpb $0, %cs:exec_careless
  je 2f
  orl $0xa5a50000, %esp
  std
2:
  int $0x21
  cld
  movw %cs, %cx
  movw %cx, %ss
  movw %cs:exec_sp, %sp
  movw %cx, %ds
  movw %cx, %es
  movzwl %sp, %esp
  movzwl %ax, %eax
  jc 1f
  xorl %eax, %eax
1:
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  retl

  .data
exec_sp:
  .word 0
  .globl exec_careless
exec_careless:
  .byte 0
  .text

  # DOS's INT 21h as QTEST ERROR puts it in place: a write to standard
  # output (AH=40h, BX=1) fails with the code in failing_write_code, the
  # carry flag set in the flags that IRET takes back; every other call
  # goes on to the handler that was there before, dos_vector.
  .globl FailingDos
FailingDos:
  cmpb $0x40, %ah
  jne 3f
  cmpw $1, %bx
  jne 3f
  movw %cs:failing_write_code, %ax
  pushw %bp
  movw %sp, %bp
  orw $1, 6(%bp)
  popw %bp
  iretw
3:
  ljmpw *%cs:dos_vector

  # DOS's INT 21h as QTEST COUNT puts it in place: a write to standard
  # output is counted in counted_writes, then it and every other call go
  # on to dos_vector's handler.
  .globl CountingDos
CountingDos:
  cmpb $0x40, %ah
  jne 4f
  cmpw $1, %bx
  jne 4f
  incw %cs:counted_writes
4:
  ljmpw *%cs:dos_vector

  .data
  .globl failing_write_code, counted_writes, dos_vector
failing_write_code:
  .word 0
counted_writes:
  .word 0
dos_vector:
  .word 0, 0
  .text
)");

// Its arguments are on the stack, whatever the rest of the program passes
// in registers.
extern "C" __attribute__((regparm(0))) unsigned DosExec(const char* name,
                                                        const void* block);
extern "C" unsigned char exec_careless;

// The INT 21h handler that fails writes to standard output, the code it
// fails them with, and the handler before it, offset then segment.
extern "C" void FailingDos();
extern "C" unsigned short failing_write_code;
// The INT 21h handler that counts writes to standard output, and its
// count.
extern "C" void CountingDos();
extern "C" unsigned short counted_writes;
extern "C" unsigned short dos_vector[2];

namespace {

constexpr unsigned short kColumns = 80;
constexpr unsigned char kPaint = 0x1e;  // Yellow on blue.

// INT 21h with AX and BX, CX, DX as given: AX afterwards, or -1 when the
// carry flag says it failed.
long Dos(unsigned short ax, unsigned short bx, unsigned short cx,
         const void* dx) {
  bool carry;
  asm volatile("int $0x21"
               : "+a"(ax), "+b"(bx), "+c"(cx), "=@ccc"(carry)
               : "d"(dx)
               : "memory");
  return carry ? -1 : ax;
}

long Create(const char* name) { return Dos(0x3c00, 0, 0, name); }
long OpenToRead(const char* name) { return Dos(0x3d00, 0, 0, name); }
long OpenToWrite(const char* name) { return Dos(0x3d01, 0, 0, name); }
void Close(long handle) {
  Dos(0x3e00, static_cast<unsigned short>(handle), 0, nullptr);
}
long Duplicate(unsigned short handle) {
  return Dos(0x4500, handle, 0, nullptr);
}
void ForceDuplicate(long from, unsigned short to) {
  Dos(0x4600, static_cast<unsigned short>(from), to, nullptr);
}
long Read(long handle, char* data, unsigned short size) {
  return Dos(0x3f00, static_cast<unsigned short>(handle), size, data);
}
void Write(long handle, std::string_view text) {
  Dos(0x4000, static_cast<unsigned short>(handle),
      static_cast<unsigned short>(text.size()), text.data());
}

// INT 21h AX=4202h: to the end of the file.
void SeekToEnd(long handle) {
  Dos(0x4202, static_cast<unsigned short>(handle), 0, nullptr);
}

unsigned short CodeSegment() {
  unsigned short cs;
  asm("movw %%cs, %0" : "=r"(cs));
  return cs;
}

// A byte or a word of the video BIOS's data area, at 0040:offset.
unsigned short BiosData(unsigned short offset, bool word) {
  unsigned short value;
  asm volatile(
      "pushw %%es; movw $0x40, %%ax; movw %%ax, %%es;"
      "movw %%es:(%%bx), %%ax; popw %%es"
      : "=a"(value)
      : "b"(offset));
  return word ? value : value & 0xff;
}

// The active page as the BIOS shows it: its number, where it starts in the
// text screen's memory at B800:0000, and its rows (the last one's number
// is at 0040:0084, 0 from a BIOS that knows only 25).
struct Page {
  unsigned char number;
  unsigned short start;
  unsigned short rows;
};

Page ActivePage() {
  unsigned short last = BiosData(0x84, false);
  return {static_cast<unsigned char>(BiosData(0x62, false)),
          BiosData(0x4e, true),
          static_cast<unsigned short>(last != 0 ? last + 1 : 25)};
}

// Reads or writes the cell of the active page at row y, column x.
unsigned short ReadCell(const Page& page, unsigned short y, unsigned short x) {
  unsigned short value;
  asm volatile(
      "pushw %%es; movw $0xb800, %%ax; movw %%ax, %%es;"
      "movw %%es:(%%bx), %%ax; popw %%es"
      : "=a"(value)
      : "b"(page.start + (y * kColumns + x) * 2));
  return value;
}

void WriteCell(const Page& page, unsigned short y, unsigned short x,
               unsigned short value) {
  asm volatile(
      "pushw %%es; movw $0xb800, %%dx; movw %%dx, %%es;"
      "movw %%ax, %%es:(%%bx); popw %%es"
      :
      : "a"(value), "b"(page.start + (y * kColumns + x) * 2)
      : "dx", "memory");
}

// INT 10h with AX and BX as given, BP saved as the BIOS may not.
void Video(unsigned short ax, unsigned short bx) {
  asm volatile("push %%bp; int $0x10; pop %%bp"
               : "+a"(ax), "+b"(bx)
               :
               : "cx", "dx", "memory");
}

// 80 columns of text (mode 3, which shows page 0), in 25 rows or, with the
// 8x8 font (INT 10h AX=1112h), 50.
void Text(std::string_view rows) {
  Video(0x0003, 0);
  if (rows == "50") Video(0x1112, 0);
}

// INT 10h AH=05h: shows the page given, 0 to 7.
void ShowPage(std::string_view number) {
  if (number.size() == 1 && number[0] >= '0' && number[0] <= '7') {
    Video(static_cast<unsigned short>(0x0500 | (number[0] - '0')), 0);
  }
}

// A hexadecimal digit, in capitals, as its value; -1 if not one.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two hexadecimal digits as a byte; `otherwise` if not.
unsigned char HexByte(std::string_view digits, unsigned char otherwise) {
  if (digits.size() != 2) return otherwise;
  int high = HexDigit(digits[0]), low = HexDigit(digits[1]);
  if (high < 0 || low < 0) return otherwise;
  return static_cast<unsigned char>(high << 4 | low);
}

// Fills the active page with a pattern in the colours given, and puts its
// cursor at row 12, column 40.
void Paint(unsigned char colours) {
  std::string_view pattern = "earlier output ";
  Page page = ActivePage();
  std::size_t cell = 0;
  for (unsigned short y = 0; y < page.rows; ++y) {
    for (unsigned short x = 0; x < kColumns; ++x, ++cell) {
      unsigned char c =
          static_cast<unsigned char>(pattern[cell % pattern.size()]);
      WriteCell(page, y, x, static_cast<unsigned short>(colours << 8 | c));
    }
  }
  // INT 10h AH=02h: the cursor of the page to row DH, column DL.
  unsigned short ax = 0x0200;
  asm volatile("push %%bp; int $0x10; pop %%bp"
               : "+a"(ax)
               : "b"(page.number << 8), "d"(12 << 8 | 40));
}

void Save(const char* name) {
  long file = Create(name);
  if (file < 0) return;
  Page page = ActivePage();
  char row[2 * kColumns + 2];
  for (unsigned short y = 0; y < page.rows; ++y) {
    for (unsigned short x = 0; x < kColumns; ++x) {
      row[x] = static_cast<char>(ReadCell(page, y, x) & 0xff);
    }
    row[kColumns] = '\r';
    row[kColumns + 1] = '\n';
    Write(file, std::string_view(row, kColumns + 2));
  }

  // INT 10h AH=03h: the cursor of the page, its row in DH, column in DL.
  unsigned short ax = 0x0300, dx;
  asm volatile("push %%bp; int $0x10; pop %%bp"
               : "+a"(ax), "=d"(dx)
               : "b"(page.number << 8)
               : "cx");
  Write(file, "cursor ");
  Write(file, Decimal(dx >> 8).digits());
  Write(file, " ");
  Write(file, Decimal(dx & 0xff).digits());
  Write(file, "\r\n");

  constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned short y = 0; y < page.rows; ++y) {
    for (unsigned short x = 0; x < kColumns; ++x) {
      unsigned char attribute =
          static_cast<unsigned char>(ReadCell(page, y, x) >> 8);
      row[2 * x] = kHex[attribute >> 4];
      row[2 * x + 1] = kHex[attribute & 0xf];
    }
    Write(file, std::string_view(row, 2 * kColumns));
    Write(file, "\r\n");
  }
  Close(file);
}

// Runs QHINT.COM with the command tail given and the handles given as its
// standard output and error stream. Returns its exit status, or 256 and
// more (DOS's error code above it) when DOS did not run it.
unsigned RunQhint(std::string_view tail, long out, long err) {
  // Room to run a child: a .COM holds all memory, so give back all but
  // its own 64 KB segment (INT 21h AH=4Ah, ES the segment).
  unsigned short ax = 0x4a00;
  asm volatile("int $0x21" : "+a"(ax) : "b"(0x1000) : "memory", "cc");

  long saved_out = Duplicate(1);
  long saved_err = Duplicate(2);
  ForceDuplicate(out, 1);
  ForceDuplicate(err, 2);

  // The child's command tail: its length, the characters, CR.
  static unsigned char command_tail[129];
  command_tail[0] = static_cast<unsigned char>(tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i) command_tail[1 + i] = tail[i];
  command_tail[1 + tail.size()] = '\r';
  unsigned short segment = CodeSegment();
  unsigned short block[7] = {
      0,  // the environment of this program
      static_cast<unsigned short>(reinterpret_cast<std::size_t>(command_tail)),
      segment,
      0x5c,
      segment,
      0x6c,
      segment};
  unsigned error = DosExec("QHINT.COM", block);

  ForceDuplicate(saved_out, 1);
  ForceDuplicate(saved_err, 2);
  Close(saved_out);
  Close(saved_err);
  if (error != 0) return 256 + error;
  // INT 21h AH=4Dh: the child's exit status in AL.
  unsigned short status = 0x4d00;
  asm volatile("int $0x21" : "+a"(status) : : "cc");
  return status & 0xff;
}

void Fail(std::string_view tail) {
  Close(Create("FAILOUT.TXT"));
  long out = OpenToRead("FAILOUT.TXT");
  long err = Create("FAILERR.TXT");
  unsigned status = RunQhint(tail, out, err);
  Close(out);
  Close(err);

  long file = Create("FAILSTAT.TXT");
  if (status > 255) {
    Write(file, "exec failed ");
    Write(file, Decimal(status - 256).digits());
  } else {
    Write(file, "status ");
    Write(file, Decimal(status).digits());
  }
  Write(file, "\r\n");
  Close(file);
}

// A decimal number of up to 65535; `otherwise` if the word is not one.
unsigned short DecimalWord(std::string_view digits, unsigned short otherwise) {
  if (digits.empty() || digits.size() > 5) return otherwise;
  unsigned long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return otherwise;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  return value > 0xffff ? otherwise : static_cast<unsigned short>(value);
}

// INT 21h AH=25h: the handler of INT 21h, from DS:DX.
void SetDosVector(unsigned short offset, unsigned short segment) {
  unsigned short ax = 0x2521;
  asm volatile("pushw %%ds; movw %%cx, %%ds; int $0x21; popw %%ds"
               : "+a"(ax)
               : "c"(segment), "d"(offset)
               : "memory");
}

// QHINT.COM run with the command tail given and the handles given, while
// `handler` stands in DOS's INT 21h vector (it goes on to the handler
// before it, which it finds in dos_vector); its exit status, or 256 and
// more when DOS did not run it.
unsigned RunQhintUnder(void (*handler)(), std::string_view tail, long out,
                       long err) {
  // INT 21h AX=3521h: the handler there now, in ES:BX.
  unsigned short ax = 0x3521, offset, segment;
  asm volatile("pushw %%es; int $0x21; movw %%es, %%cx; popw %%es"
               : "+a"(ax), "=b"(offset), "=c"(segment)
               :
               : "memory");
  dos_vector[0] = offset;
  dos_vector[1] = segment;
  SetDosVector(
      static_cast<unsigned short>(reinterpret_cast<std::size_t>(handler)),
      CodeSegment());
  unsigned status = RunQhint(tail, out, err);
  SetDosVector(offset, segment);
  return status;
}

// QHINT.COM run while every write to its standard output fails with
// `code`; its exit status.
int FailWritesWith(unsigned short code, const char* err_name) {
  long err = Create(err_name);
  long out = Duplicate(1);
  if (err < 0 || out < 0) return 255;
  failing_write_code = code;
  unsigned status = RunQhintUnder(&FailingDos, " nebil", out, err);
  Close(out);
  Close(err);
  return status > 255 ? 255 : static_cast<int>(status);
}

// QHINT.COM run while its writes to standard output are counted; the
// count goes to the file named, and its exit status is this program's.
int CountWrites(const char* count_name, std::string_view tail) {
  long out = Duplicate(1);
  long err = Duplicate(2);
  if (out < 0 || err < 0) return 255;
  counted_writes = 0;
  unsigned status = RunQhintUnder(&CountingDos, tail, out, err);
  Close(out);
  Close(err);
  long file = Create(count_name);
  Write(file, "writes ");
  Write(file, Decimal(counted_writes).digits());
  Write(file, "\r\n");
  Close(file);
  return status > 255 ? 255 : static_cast<int>(status);
}

// QHINT.COM started as a careless launcher may start it; its exit status.
int Launch(std::string_view tail) {
  long out = Duplicate(1);
  long err = Duplicate(2);
  if (out < 0 || err < 0) return 255;
  exec_careless = 1;
  unsigned status = RunQhint(tail, out, err);
  exec_careless = 0;
  Close(out);
  Close(err);
  return status > 255 ? 255 : static_cast<int>(status);
}

// QHINT.COM's command tail from a file, which may hold one longer than any
// shell passes, and its output and error stream in files of their own.
// Its exit status becomes this program's, 255 when it did not run.
int Run(const char* tail_name, const char* out_name, const char* err_name) {
  long tail_file = OpenToRead(tail_name);
  if (tail_file < 0) return 255;
  char tail[127];
  long size = Read(tail_file, tail, sizeof tail);
  Close(tail_file);
  // Added to what the file holds, as >> does: a file on a full disk can
  // still have room in its last cluster.
  long out = OpenToWrite(out_name);
  if (out < 0) {
    out = Create(out_name);
  } else {
    SeekToEnd(out);
  }
  long err = Create(err_name);
  // DOS closes what is left open when this program ends.
  if (size < 0 || out < 0 || err < 0) return 255;
  unsigned status = RunQhint(std::string_view(tail, size), out, err);
  Close(out);
  Close(err);
  return status > 255 ? 255 : static_cast<int>(status);
}

// Below the stack, which DOS starts at the top of the segment; the linker
// script keeps every program below it.
constexpr std::size_t kStackBottom = 0xE000;

void Dirty() {
  for (std::size_t at = reinterpret_cast<std::size_t>(__bss_start);
       at < kStackBottom; ++at) {
    *reinterpret_cast<volatile unsigned char*>(at) = 0xa5;
  }
}

void CheckRuntime(const char* name) {
  long file = Create(name);
  auto check = [file](bool ok, std::string_view what) {
    if (!ok) {
      Write(file, what);
      Write(file, "\r\n");
    }
  };

  // First, before anything is written to the bss.
  const unsigned char* start = __bss_start;
  const unsigned char* end = __bss_end;
  bool cleared = true;
  for (const unsigned char* at = start; at != end; ++at) {
    if (*at != 0) cleared = false;
  }
  check(start != end, "no bss to check");
  check(cleared, "bss not cleared");

  char text[] = "abcdefgh";
  std::memcpy(text, "1234", 4);
  check(std::string_view(text) == "1234efgh", "memcpy");
  std::memset(text + 1, 'x', 3);
  check(std::string_view(text) == "1xxxefgh", "memset");
  char up[] = "abcdefgh";
  std::memmove(up + 2, up, 5);
  check(std::string_view(up) == "ababcdeh", "memmove to a higher address");
  char down[] = "abcdefgh";
  std::memmove(down, down + 2, 5);
  check(std::string_view(down) == "cdefgfgh", "memmove to a lower address");
  check(std::memcmp("abc", "abc", 3) == 0 && std::memcmp("abx", "aby", 0) == 0,
        "memcmp of equal bytes");
  check(std::memcmp("abc", "abd", 3) < 0 && std::memcmp("abd", "abc", 3) > 0,
        "memcmp of unequal bytes");
  check(std::memcmp("\x80", "\x01", 1) > 0, "memcmp of bytes above 127");
  check(std::strlen("") == 0 && std::strlen("mizo") == 4, "strlen");
  Write(file, "end\r\n");
  Close(file);
}

// The next word of `rest`, after any blanks, which it takes out of `rest`.
std::string_view NextWord(std::string_view& rest) {
  std::size_t start = 0;
  while (start < rest.size() && rest[start] == ' ') ++start;
  std::size_t end = start;
  while (end < rest.size() && rest[end] != ' ') ++end;
  std::string_view word(rest.data() + start, end - start);
  rest.remove_prefix(end);
  return word;
}

// A file name as DOS takes it: NUL-ended.
class FileName {
 public:
  explicit FileName(std::string_view word) {
    std::size_t size =
        word.size() < sizeof text_ ? word.size() : sizeof text_ - 1;
    std::memcpy(text_, word.data(), size);
    text_[size] = '\0';
  }
  const char* text() const { return text_; }

 private:
  char text_[64];
};

}  // namespace

int main() {
  // The command tail: the mode, then what the mode takes.
  std::string_view rest(reinterpret_cast<const char*>(dos_psp + 0x81),
                        dos_psp[0x80]);
  std::string_view mode = NextWord(rest);

  if (mode == "PAINT") {
    Paint(HexByte(NextWord(rest), kPaint));
  } else if (mode == "TEXT") {
    Text(NextWord(rest));
  } else if (mode == "PAGE") {
    ShowPage(NextWord(rest));
  } else if (mode == "FAIL") {
    // The tail as it stands after the one blank.
    if (!rest.empty()) rest.remove_prefix(1);
    Fail(rest);
  } else if (mode == "ERROR") {
    unsigned short code = DecimalWord(NextWord(rest), 0);
    return FailWritesWith(code, FileName(NextWord(rest)).text());
  } else if (mode == "COUNT") {
    FileName count(NextWord(rest));
    return CountWrites(count.text(), rest);
  } else if (mode == "LAUNCH") {
    if (!rest.empty()) rest.remove_prefix(1);
    return Launch(rest);
  } else if (mode == "DIRTY") {
    Dirty();
  } else if (mode == "SAVE") {
    Save(FileName(NextWord(rest)).text());
  } else if (mode == "RUNTIME") {
    CheckRuntime(FileName(NextWord(rest)).text());
  } else if (mode == "RUN") {
    FileName tail(NextWord(rest));
    FileName out(NextWord(rest));
    FileName err(NextWord(rest));
    return Run(tail.text(), out.text(), err.text());
  } else {
    return 2;
  }
  return 0;
}
