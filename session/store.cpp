// session/store.cpp — store writes the udfs and the command-level variables to a
// file as the raw bytes of the memory area behind a head of four offsets; restore
// reads such a file, checks all of it in a buffer of its own, and only then puts
// it in place of the area.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "core/entry_chain.h"
#include "frontend/frontend.h"
#include "session/general_builtins.h"
#include "session/session.h"
#include "session/store.h"
#include "session/udf.h"

// A workspace read and checked by restore, waiting for its statement to end.
char *pending_image;

namespace {

const long head_bytes = 16;

// The offsets of the head: the end of the udfs, the start and end of the frame of
// variables, and the number of bytes that follow the head.
struct stored_head {
    int32_t udf_end, frame_start, frame_end, bytes;
};

stored_head pending_head;

void put_int32(unsigned char *p, long value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

int32_t get_int32(const unsigned char *p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return static_cast<int32_t>(v);
}

// The file name, a string; null after an error.
header *file_name_argument(header *first) {
    header *name = resolve_value(first);
    if (error) return nullptr;
    if (name->type != T_STRING) {
        report_error(1100, "Expect file name.\n");
        return nullptr;
    }
    return name;
}

// A copy of the name is the builtin's result: a variable given as the argument
// must not become something to assign to.
void return_name(header *first, header *name) {
    header *copy = push_string(string_text(name), static_cast<long>(strlen(string_text(name))), "");
    if (error) return;
    move_result(first, copy);
}

// The command-level variables, also while a function runs: the frame of the
// outermost call in progress, or the current frame at the command level. It begins
// where the udfs end, so the offsets in its entries stay right in the file.
void command_frame(char **start, char **end) {
    if (outer_frame_count > 0) {
        *start = outer_frames[0].start;
        *end = outer_frames[0].end;
    } else {
        *start = startlocal;
        *end = endlocal;
    }
}

// The offsets of the head in order, on 8-byte boundaries, the bytes within the area.
bool head_is_sound(const stored_head &h) {
    long area = ramend - ramstart;
    return h.udf_end >= 0 && h.udf_end <= h.frame_start && h.frame_start <= h.frame_end &&
           h.frame_end <= h.bytes && h.bytes <= area && ((h.udf_end | h.frame_start | h.frame_end) & 7) == 0;
}

// The checker of the live area judges the area that the bounds describe. For the
// check they describe the image instead, as it will be once in place: the udfs, then
// one frame of variables from the end of the udfs (the frames of a workspace stored
// inside a function become one), nothing on the stack. Nothing else runs meanwhile.
bool image_is_sound(char *image, const stored_head &h) {
    char *bounds[6] = {ramstart, udftop, startlocal, endlocal, newram, ramend};
    int frames = outer_frame_count;
    ramstart = image;
    udftop = startlocal = image + h.udf_end;
    endlocal = newram = ramend = image + h.frame_end;
    outer_frame_count = 0;
    bool sound = check_memory_area(nullptr);
    ramstart = bounds[0], udftop = bounds[1], startlocal = bounds[2];
    endlocal = bounds[3], newram = bounds[4], ramend = bounds[5];
    outer_frame_count = frames;
    return sound;
}

// Reads and checks the whole store file; the image of the area, or null with the
// error reported. A file that is not a store file, is cut short, runs on past what
// its head says or holds entries that are not sound is refused alike.
char *read_image(FILE *file, stored_head *h) {
    struct stat status;
    unsigned char head[head_bytes];
    // Only a regular file: a terminal or a pipe could keep the read waiting.
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) ||
        fread(head, 1, head_bytes, file) != head_bytes) {
        report_error(1104, "Read error.\n");
        return nullptr;
    }
    *h = {get_int32(head), get_int32(head + 4), get_int32(head + 8), get_int32(head + 12)};
    if (!head_is_sound(*h) || status.st_size != head_bytes + h->bytes) {
        report_error(1104, "Read error.\n");
        return nullptr;
    }
    char *image = static_cast<char *>(malloc(h->bytes > 0 ? static_cast<size_t>(h->bytes) : 1));
    if (!image || fread(image, 1, static_cast<size_t>(h->bytes), file) != static_cast<size_t>(h->bytes) ||
        getc(file) != EOF || !image_is_sound(image, *h)) {
        free(image);
        report_error(1104, "Read error.\n");
        return nullptr;
    }
    return image;
}

// An existing workspace file is replaced only once the new one is written in
// full: the bytes go to a temporary file beside it, which is then renamed over
// it. Anything that is not a regular file (a device such as /dev/full) is
// written directly.
FILE *open_store_file(const char *file_name, std::string *temporary) {
    struct stat old;
    if (stat(file_name, &old) != 0 || !S_ISREG(old.st_mode)) return fopen(file_name, "wb");
    std::string name = std::string(file_name) + ".XXXXXX";
    int descriptor = mkstemp(&name[0]);
    if (descriptor < 0) return nullptr;
    fchmod(descriptor, old.st_mode & 07777);
    FILE *file = fdopen(descriptor, "wb");
    if (!file) {
        close(descriptor);
        remove(name.c_str());
        return nullptr;
    }
    *temporary = name;
    return file;
}

}  // namespace

void builtin_store(header *first) {
    header *name = file_name_argument(first);
    if (!name) return;
    const char *file_name = string_text(name);
    std::string temporary;
    FILE *file = file_name_allowed(file_name) ? open_store_file(file_name, &temporary) : nullptr;
    if (!file) {
        report_error(1101, "Could not open %s.\n", file_name);
        return;
    }
    // The udfs and the command-level variables; the values on the stack belong to
    // the running statement and would be dropped by restore at once.
    char *frame_start, *frame_end;
    command_frame(&frame_start, &frame_end);
    long udf_bytes = udftop - ramstart, frame_bytes = frame_end - frame_start;
    unsigned char head[head_bytes];
    put_int32(head, udf_bytes);
    put_int32(head + 4, udf_bytes);
    put_int32(head + 8, udf_bytes + frame_bytes);
    put_int32(head + 12, udf_bytes + frame_bytes);
    bool written = fwrite(head, 1, head_bytes, file) == head_bytes &&
                   fwrite(ramstart, 1, static_cast<size_t>(udf_bytes), file) == static_cast<size_t>(udf_bytes) &&
                   fwrite(frame_start, 1, static_cast<size_t>(frame_bytes), file) == static_cast<size_t>(frame_bytes);
    written = fflush(file) == 0 && written && !ferror(file);
    if (fclose(file) != 0) written = false;
    if (written && !temporary.empty() && rename(temporary.c_str(), file_name) != 0) written = false;
    if (!written) {
        if (!temporary.empty()) remove(temporary.c_str());  // the old file stays as it was
        report_error(1102, "Write error.\n");
        return;
    }
    return_name(first, name);
}

void builtin_restore(header *first) {
    // The area is replaced under everything that holds places in it: no function
    // may be running.
    if (run_state != 0 || call_depth > 0) {
        report_error(1, "Cannot restore inside a UDF.\n");
        return;
    }
    header *name = file_name_argument(first);
    if (!name) return;
    const char *file_name = string_text(name);
    FILE *file = file_name_allowed(file_name) ? fopen(file_name, "rb") : nullptr;
    if (!file) {
        report_error(1103, "Could not open %s.\n", file_name);
        return;
    }
    stored_head h;
    char *image = read_image(file, &h);
    fclose(file);
    if (!image) return;
    free(pending_image);
    pending_image = image;
    pending_head = h;
    return_name(first, name);
    // Nothing after restore in its line runs: the line ends here.
    static char line_end[1] = {0};
    scan_pos = line_end;
}

int restore_pending_workspace() {
    if (!pending_image || run_state != 0 || call_depth > 0) return 0;
    memcpy(ramstart, pending_image, static_cast<size_t>(pending_head.frame_end));
    free(pending_image);
    pending_image = nullptr;
    udftop = startlocal = ramstart + pending_head.udf_end;
    udf_text_version++;
    frame_layout_changed();
    endlocal = newram = ramstart + pending_head.frame_end;
    globalstart = startlocal;
    globalend = endlocal;
    input_line[0] = 0;
    scan_pos = input_line;
    return 1;
}
