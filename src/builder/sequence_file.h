// What a sequence file holds besides its bases, and the companions' reading of
// it: FASTA headers and comments, records, and letters that are no bases.
#pragma once

#include <cstddef>
#include <string>

#include "builder/builder.h"

namespace quenlix {

// How a byte of a sequence line counts. Tested on its unsigned value,
// independent of the locale.
enum class SequenceByte {
    base,         // a, c, g, t in either case
    letter_u,     // U of an RNA sequence
    letter_n,     // N, any base
    other_letter, // the other IUPAC codes (R, Y, ...) and any other ASCII letter
    other,        // white space, digits, punctuation, bytes outside ASCII
};
SequenceByte classify_sequence_byte(unsigned char byte);

// The first line (1-based) at which each thing was seen, 0 if never.
struct SequenceNotes {
    long line = 1;               // line of the next byte
    bool at_line_start = true;
    bool header_line = false;    // the current line starts with '>' or ';'
    long records = 0;            // lines that start with '>'
    long first_header = 0;       // first line that starts with '>' or ';'
    char header_mark = 0;        // its first byte
    long second_record = 0;      // second line that starts with '>'
    long skipped_u = 0;
    long skipped_n = 0;
    long skipped_other = 0;
    char u_letter = 0;           // the letters as found, for the messages
    char n_letter = 0;
    char other_letter = 0;
};

// Notes a skipped letter of `kind` on line `line` (a letter_u, letter_n or
// other_letter byte; any other kind is ignored).
void note_skipped_letter(SequenceNotes& notes, SequenceByte kind, char letter, long line);

// Notes `count` bytes of a file read as quenlix reads it: every line is a
// sequence line, header lines included, whose letters other than bases are
// noted unless the line starts with '>' or ';'.
void note_sequence_bytes(SequenceNotes& notes, const char* bytes, std::size_t count);

// One line on standard error per kind of thing noted, each
// "<tool>: warning: <filename> line <n> ...". The header lines and records are
// told only with `headers_read_as_bases` (quenlix's reading).
void warn_about_sequence(const SequenceNotes& notes, const char* tool, const std::string& filename,
                         bool headers_read_as_bases);

// The bases of one record of a sequence file, upper-case A, C, G, T, as the
// companions read it. A line that starts with '>' is a FASTA header and
// starts a record named by its first word; a line that starts with ';' is a
// comment; both are skipped. Letters before the first header are a record
// without a name; a file without headers is that one record. With `record`
// empty the file must hold one record; otherwise the record of that name is
// read. Skipped letters are warned about as `tool`. The file is opened once,
// so a named pipe is read as its writer sends it. Ends the run (status 1,
// the message naming `tool`) for a file that cannot be read (quenlix's text),
// several records without a choice, a record that is not there, and a record
// without bases; with status 11 when the bases cannot be held.
Sequence read_sequence_record(const std::string& filename, const std::string& record, const char* tool);

} // namespace quenlix
