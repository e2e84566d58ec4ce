' Constants every script of the engine sees: colours (0x00BBGGRR), pattern codes, line
' types and text alignments.
clBlack = 0
clWhite = $FFFFFF
clRed = $0000FF
clGreen = $00FF00
clBlue = $FF0000
clYellow = $00FFFF
clGray = $808080
psNone = 0
psSolid = 1
psHorizontal = 2
psVertical = 3
ltNone = 0
ltSolid = 1
ltDash = 2
ltDot = 3
ltDashDot = 4
taLeftTop = 1
taCenter = 5
taRightBottom = 9
