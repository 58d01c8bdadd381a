// sequence_notes: what a sequence file holds besides its bases, and the
// warnings that tell the user of it.
#include <cstdio>

#include "builder/sequence_file.h"

namespace quenlix {

// Sorts bytes into bases, skipped letters and the rest, keeps the first line of each unusual
// thing, and turns those lines into warnings on standard error. The whole-file reader passes its
// chunks in file order through note_sequence_bytes; the record reader classifies bytes itself and
// calls note_skipped_letter with its own line number. Either way one SequenceNotes must last the
// whole read, and warn_about_sequence comes after the last byte.
SequenceByte classify_sequence_byte(unsigned char byte)
{
    switch (byte) {
    case 'a': case 'A': case 'c': case 'C': case 'g': case 'G': case 't': case 'T':
        return SequenceByte::base;
    case 'u': case 'U':
        return SequenceByte::letter_u;
    case 'n': case 'N':
        return SequenceByte::letter_n;
    default:
        break;
    }
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'))
        return SequenceByte::other_letter;
    return SequenceByte::other;
}

void note_skipped_letter(SequenceNotes& notes, SequenceByte kind, char letter, long line)
{
    long* first = nullptr;
    char* shown = nullptr;
    switch (kind) {
    case SequenceByte::letter_u: first = &notes.skipped_u; shown = &notes.u_letter; break;
    case SequenceByte::letter_n: first = &notes.skipped_n; shown = &notes.n_letter; break;
    case SequenceByte::other_letter: first = &notes.skipped_other; shown = &notes.other_letter; break;
    default: return;
    }
    if (*first == 0) {
        *first = line;
        *shown = letter;
    }
}

// Line number and header state live in `notes`, not in locals, so a line split between two chunks
// is still judged as one line.
void note_sequence_bytes(SequenceNotes& notes, const char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const char byte = bytes[i];
        if (byte == '\n') {
            ++notes.line;
            notes.at_line_start = true;
            notes.header_line = false;
            continue;
        }
        if (notes.at_line_start && (byte == '>' || byte == ';')) {
            notes.header_line = true;
            if (notes.first_header == 0) {
                notes.first_header = notes.line;
                notes.header_mark = byte;
            }
            if (byte == '>' && ++notes.records == 2)
                notes.second_record = notes.line;
        }
        // Cleared after the test above, so a '>' or ';' further along a line starts no header.
        notes.at_line_start = false;
        if (!notes.header_line)
            note_skipped_letter(notes, classify_sequence_byte(static_cast<unsigned char>(byte)), byte, notes.line);
    }
}

// Warnings come in a fixed order of kinds, not by line number; a kind whose line is 0 prints
// nothing.
void warn_about_sequence(const SequenceNotes& notes, const char* tool, const std::string& filename,
                         bool headers_read_as_bases)
{
    const char* file = filename.c_str();
    if (headers_read_as_bases && notes.first_header != 0)
        std::fprintf(stderr,
                     "%s: warning: %s line %ld starts with '%c', as a FASTA header or comment does; "
                     "its letters a, c, g and t are read as bases all the same\n",
                     tool, file, notes.first_header, notes.header_mark);
    if (headers_read_as_bases && notes.second_record != 0)
        std::fprintf(stderr,
                     "%s: warning: %s line %ld starts a second FASTA record; "
                     "the records are read as one sequence\n",
                     tool, file, notes.second_record);
    if (notes.skipped_u != 0)
        std::fprintf(stderr, "%s: warning: %s line %ld: %c skipped, not read as T; only a, c, g and t are bases\n",
                     tool, file, notes.skipped_u, notes.u_letter);
    if (notes.skipped_n != 0)
        std::fprintf(stderr, "%s: warning: %s line %ld: %c skipped; only a, c, g and t are bases\n", tool, file,
                     notes.skipped_n, notes.n_letter);
    if (notes.skipped_other != 0)
        std::fprintf(stderr, "%s: warning: %s line %ld: %c skipped; only a, c, g and t are bases\n", tool, file,
                     notes.skipped_other, notes.other_letter);
}

} // namespace quenlix
