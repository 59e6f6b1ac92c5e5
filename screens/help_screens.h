/*
 * Holds the text of the screens as constant arrays, one element to a line. An element has no line
 * end, since the console adds its own, and "" gives a blank line. WriteScreen puts the banner and
 * an empty line first, so an array of 13 lines comes out as 15. The views are of string literals,
 * which live as long as the program, so a console may keep them until Flush. Mind the commas:
 * without one, two neighbouring literals join into a single line.
 */
#ifndef QHINT_SCREENS_HELP_SCREENS_H_
#define QHINT_SCREENS_HELP_SCREENS_H_

#include <string_view>

// The body lines of the help screens, byte for byte as they have always
// been shown: the odd spellings and the stray blanks are part of the text.
// Which topic selects which is the topic table's (app/topic_table.h).

inline constexpr std::string_view UsageScreen[] = {
    "Syntax:",
    "",
    "        Qhint [/?] [LST] [CMD] [FUN]",
    "",
    " [/?]  This screen ",
    "",
    " [CMD] Quandrel Command (ex: Mizo) ",
    "",
    " [LST] Get a list of commands supported by this version.",
    "",
    " [FUN] Words and phrases that QHINT responds to.. WARNING: ",
    "       Some of these (both responds and keywords) might ",
    "       be considered abominable by some people!",
};

// The names are padded to six characters, the length of Grumel, to keep the dashes in one column.
// They are plain text, so a change in the topic table does not show up here.
inline constexpr std::string_view CommandListScreen[] = {
    "   These are the commands that are available for V1.0+ ",
    "",
    "   Ormi   - Directory Viewer.",
    "   Pesk   - Move a file.",
    "   Vump   - Swap filenames.",
    "   Zopar  - Kill a directory.",
    "   QHint  - This file.",
    "   Nebil  - Boosted type command.",
    "   Tindu  - File locater.",
    "   Yarb   - Fun command for autoexec.",
    "   Grumel - Fun Command for autoexec. ",
    "   MIZO   - Get Hd/MS-Dos info. FAST!!",
    "",
    "For detailed help please write: Qhint \"command\"",
};

// Nothing here is read from FunWordTable: the sample word is part of the text and stays when that
// table changes.
inline constexpr std::string_view FunScreen[] = {
    "   HA HA HA !!! Did you realy think I would be so STUPID",
    "   I included a list of these words???",
    "",
    "   Just to give you a hint, I could tell you that there IS",
    "   a single command to get the FUN-WORDS list, but you have",
    "   to figure it out for yourself.",
    "",
    "   Fun Syntax:",
    "               Qhint \"word\"",
    "",
    "   Example:    Qhint \"FUCK\"",
};

// Each escaped quote or backslash is one character on the screen: the example reads c:\games
// there.
inline constexpr std::string_view OrmiScreen[] = {
    "   Directory Dir, when executed, provides a list of ",
    "   directories ONLY, in the current path.",
    "",
    "   You have Ormi V1.0   ",
    "",
    "   Ormi Syntax:",
    "",
    "               Ormi \"Path\"",
    "",
    "   Example:    Ormi c:\\games",
};

// The doubled backslash matters in the example: a single one before the b would make a backspace,
// byte 8, and the run fuzzer accepts no control byte in a line.
inline constexpr std::string_view PeskScreen[] = {
    "   File mover, when executed, Copies and deletes ",
    "   File(s) to a given directory.",
    "",
    "   You have Pesk V1.4   ",
    "",
    "   Pesk Syntax:",
    "",
    "               Pesk \"Files\" \"Path\"",
    "",
    "   Example:    Pesk *.bat c:\\batfiles",
};

// Blanks at the end of a line are sent too, so an editor that trims them inside the quotes changes
// the output.
inline constexpr std::string_view VumpScreen[] = {
    "   File Swapper, when executed, Swaps the names  ",
    "   of two given files.",
    "",
    "   You have Vump V1.2   ",
    "",
    "   Vump Syntax:",
    "",
    "               Vump \"File1\" \"File2\"",
    "",
    "   Example:    Vump Config.sys Config.bcp",
};

// Twelve lines, fourteen with the banner and the empty line after it.
inline constexpr std::string_view ZoparScreen[] = {
    "   Directory Killer, when executed, Deletes all files in  ",
    "   and removes a given directory.",
    "",
    "   NOTE: You WILL be prompted before deleting is started.",
    "",
    "   You have Zopar V1.0   ",
    "",
    "   Zopar Syntax:",
    "",
    "               Zopar \"Directory\" ",
    "",
    "   Example:    Zopar Textfiles",
};

// The longest of the screens: 18 lines, 20 with the banner and its empty line, which still fits a
// text display of 25 rows.
inline constexpr std::string_view NebilScreen[] = {
    "   Ondrix, when executed, Displays the  ",
    "   constents of a file to the screen.",
    "",
    "   You have Nebil V2.3   ",
    "",
    "Syntax: Nebil [file] [M]  ",
    "",
    " \"FILE\" = File to open for output.",
    " \"M\" = Multiple Functions (defult = off) ",
    "",
    "Example:",
    "         Nebil MyFile.txt M",
    "",
    "Multiple Functions:",
    "",
    "Colorvalue(ranging 1-16) = Output Color",
    "Max Width = The Exact number of caracters in the x-axis ",
    "More = Toggle the more function On/off ",
};

// Lines go out as bytes and not as a format, so the asterisk here, or a percent sign, needs no
// escape.
inline constexpr std::string_view TinduScreen[] = {
    "   Tindu, when executed, Scans your HD ",
    "   for given file(s). ",
    "",
    "   You have Tindu V1.3   ",
    "",
    "   Tindu Syntax:",
    "",
    "               Tindu \"File\"",
    "",
    "   Example:    Tindu *.txt",
};

// Apart from the name and one word, nice against nasty, this is the text of GrumelScreen; a change
// to the install note belongs in both.
inline constexpr std::string_view YarbScreen[] = {
    "   NOTE: See the file README.QDL for installing details.",
    "",
    "   Yarb, when installed, Sends you some nice ",
    "   Greeting lines every time you boot.",
    "",
    "   You have Yarb V1.0   ",
    "",
    "   Yarb Syntax:",
    "",
    "               See the file README.QDL for details.",
};

inline constexpr std::string_view GrumelScreen[] = {
    "   NOTE: See the file README.QDL for installing details.",
    "",
    "   Grumel, when installed, Sends you some nasty ",
    "   Greeting lines every time you boot.",
    "",
    "   You have Grumel V1.0   ",
    "",
    "   Grumel Syntax:",
    "",
    "               See the file README.QDL for details.",
};

// The last sentence takes two elements, as lines are not wrapped; the second is indented by hand
// to match.
inline constexpr std::string_view MizoScreen[] = {
    "   Mizo, when executed, Scans your HD/floppy and   ",
    "   MS-Dos settings and gives you a status report.",
    "",
    "   You have Mizo V2.0   ",
    "",
    "   Mizo Syntax:",
    "",
    "               Mizo is very simple to use, simply ",
    "               type \"MIZO\"",
};
#endif  // QHINT_SCREENS_HELP_SCREENS_H_
