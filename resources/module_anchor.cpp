// The module is the effect library linked whole; this unit only gives the target a source.
