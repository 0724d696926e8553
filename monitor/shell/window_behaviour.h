#pragma once

// The main window's behaviour as a window: dragging it by its top strip,
// minimizing it to the notification area and restoring it, the tray icon's
// menu, the help page's links, and the guard against keyboard system
// commands (TiEnableForm).
//
// Still to come. It will hold Dragging, DragStartX and DragStartY, be given
// views of the frame's controls and the tray icon, and reach the exit and the
// saved-files list through the window's operations (BeginExit, ...). The
// handlers Image3MouseDown ... FormKeyDown become thin calls into it.
class WindowBehaviour {};
