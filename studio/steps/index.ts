// The studio's step screens: each module registers itself in the screen table.
// One import line per screen module.
import './drawings';
import './check';
import './unicode';
