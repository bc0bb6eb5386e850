/*
 * Fills the wording tables with designated initialisers. A member left out keeps the default given
 * in the struct, so a flag appears only where a program departs from it. Each screen reads as its
 * row and text pairs, then the answer row, then the answer text. The header must stay included
 * here: its extern declarations give these constants the linkage that lets a main take their
 * address.
 */
#include "frame/wording.h"

namespace frame {

// No flag is set, so this table runs on the defaults: full screens, a retry on a full disk, file 5
// allowed to be missing, and the cursor off at the end.
const ProgramWording kStandardWording = {
    .configuration = {{{13, "Config.sys file is not in system root directory."},
                       {14, "Follow implementation guide to create it and reboot your system."}},
                      16,
                      "Press ENTER to return to DOS"},
    .printer = {{{13, "Your printer is not ready"},
                 {15, "Prepare the printer and press ENTER or press ESC to return to the menu."}},
                21,
                " "},
    .program_disk = {{{13, "Mount the proper program disk in default drive."}}, 15, "Press ENTER when ready"},
    .disk_full = {{{13, "Disk Full Error"},
                   {14, "Insert a formatted data diskette"},
                   {15, "Press ENTER to attempt recovery"},
                   {16, "- or -"}},
                  17,
                  "ESC to return to Menu"},
    .program_error_prefix = "Basic Error ",
    .program_error_answer = "Press ENTER to return to the system menu",
    .directory = {{{13, "Attempt to access data files in a non existent sub-directory"},
                   {14, "or an error occured while setting directory path."}},
                  16,
                  "Press <Enter> then refer to you system manual."},
    .record_manager_answer = "Press ENTER to return to the menu.",
};

// The blank on each side of a text such as " Disk Full Error " widens it by two, so centring still
// puts the words in the same columns. Only this table turns on
// program_disk_redoes_work_file_deletions.
const ProgramWording kPayrunWording = {
    .configuration = {{{13, "Config.sys file is not in system root directory."},
                       {14, "Follow implementation guide to create it and reboot your system."}},
                      16,
                      "Press <ENTER> to return to DOS"},
    .printer = {{{13, " Your printer is not ready "}, {15, "Prepare the printer and press <ENTER>"}, {17, "- or -"}},
                19,
                "Press <ESC> to return to the system menu"},
    .program_disk = {{{13, " Mount the proper program disk in default drive "}}, 15, "Press <ENTER> when ready"},
    .disk_full = {{{13, " Disk Full Error "},
                   {14, "Insert a formatted data diskette"},
                   {15, "Press <ENTER> to attempt recovery"},
                   {16, "- or -"}},
                  17,
                  "<ESC> to return to Menu"},
    .program_error_prefix = "Error ",
    .program_error_answer = "Press <ENTER> to return to the system menu",
    .directory = {{{13, "Attempt to access data files in a non existent sub-directory"},
                   {14, "or an error occured while setting directory path."}},
                  16,
                  "Press <Enter> then refer to you system manual."},
    .record_manager_answer = "Press <ENTER> to return to the system menu",
    .program_disk_redoes_work_file_deletions = true,
};

// Each screen holds a single line because the attention form shows no more than the first; a
// second one added here would never be seen. The answer rows stay 0, since any key answers.
const ProgramWording kGlpostWording = {
    .attention_form = true,
    .configuration = {{{20, "Config.sys file is not in system root directory."}}, 0, ""},
    .printer = {{{20, "Prepare the printer and press ENTER to resume printing or ESC to quit."}}, 0, ""},
    .program_disk = {{{20, "Mount the proper program disk in default drive."}}, 0, ""},
    .disk_full = {{{20, "Disk Full Error"}}, 0, ""},
    .disk_full_retries = false,
    .program_error_prefix = "Basic Error ",
    .directory = {{{20, "Attempt to access data in a non existent sub-directory."}}, 0, ""},
    .file_5_may_be_missing = false,
    .cursor_on_at_end = true,
};

}  // namespace frame
