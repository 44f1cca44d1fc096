#include "support/program_state.h"

#include "app/app_state.h"
#include "app/menu_state.h"
#include "dialogs/critical_error.h"
#include "dialogs/key_input.h"
#include "dialogs/messages.h"
#include "editor/list_view.h"
#include "platform/reset.h"
#include "print/notes_report.h"
#include "screen/video_setup.h"
#include "store/config_file.h"
#include "store/directory_state.h"
#include "store/edit_view.h"
#include "store/file_table.h"
#include "store/notes_db.h"
#include "store/notes_follow.h"
#include "store/notes_merge.h"
#include "store/notes_recovery.h"
#include "support/host_faults.h"

namespace tvx {

void reset_program_state() {
    release_file_table();
    Files = FileTableState{};
    release_config();
    notes_db_reset();
    notes_follow_reset();
    notes_merge_reset();
    notes_recovery_reset();
    App = AppState{};
    Directory = DirectoryState{};
    Keys = KeyState{};
    Menu = MenuState{};
    EditView = EditViewState{};
    ListView = ListViewState{};
    Video = VideoState{};
    CriticalErrorFlag = 0;
    dialogs_reset();
    platform_reset();
    print_reset();
    host_faults_reset();
}

} // namespace tvx
