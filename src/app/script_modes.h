#pragma once
// The modes of the command line that need no terminal: they load the directory's notes as the
// program does at start-up, act, and write through the same saves.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "store/notes_db.h"

namespace tvx {

// Loads the notes of the current directory as the full-screen program starts with them:
// options, database header, scan and sort, match, comments. 0, or 1 when that failed (also when
// the database cannot be read, or another program kept the lock that lock asks for). What went
// wrong is added to held, for standard error. empty_is_listed: a directory without files is
// loaded as an empty table, said by nobody (--list of it lists nothing).
int load_notes(NotesLock lock, std::vector<std::string> &held, bool empty_is_listed = false);
// Runs a mode other than RunMode::Screen; returns the exit status.
int run_script_mode(const CommandLine &line, std::FILE *out, std::FILE *err);
// Makes DIR the current directory ("" is the current one): 0, or 1 (said on err).
int enter_directory(const std::string &directory, std::FILE *err);
// The messages held for the end (held), then those kept while there was no screen and the
// critical errors met meanwhile, each as "tamrovex: ...". True when there were.
bool report_pending_messages(std::FILE *err, const std::vector<std::string> &held = {});

} // namespace tvx
