// The studio's step screens: each module registers itself in the screen table.
// One import line per screen module.
import './name';
import './style';
import './characters';
import './lines';
import './spacing';
import './kerning';
import './features';
import './family';
import './details';
import './trydownload';
import './drawings';
import './check';
import './unicode';
