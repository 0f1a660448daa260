// Keeps the widgets library non-empty while no dialog exists yet.
