// Placeholder so the library has a unit.
