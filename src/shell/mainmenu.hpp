// The main menu: the program's hub, run until the user confirms the quit question.
#pragma once

void runMainMenu();
