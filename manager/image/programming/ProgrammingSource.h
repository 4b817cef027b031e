#pragma once

class CaptionTable;
class CharacterTable;
struct EcrConfigImage;

// What the encoders read: the image (PLU programming also corrects it, the
// way the register would have it), the character codes for text and the
// captions that name the sections on screen.
struct ProgrammingSource {
    EcrConfigImage& image;
    const CharacterTable& characters;
    const CaptionTable& captions;
};
