#pragma once

// Serves the language server's protocol on the two file descriptors (vantle --lsp: standard
// input and output) until "exit" or the end of the input, and gives the exit status. Messages
// that are waiting are all taken in before any level is checked again.
int RunLanguageServer(int input, int output);
