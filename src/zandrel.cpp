// The program's entry point: settings, the window, the game.
int main() { return 0; }
