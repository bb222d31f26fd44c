# Turns the ASCII picture in banner.txt into the banner's UTF-8: # full
# block, | and = double lines, F 7 L J the double corners.
s/#/█/g
s/|/║/g
s/=/═/g
s/F/╔/g
s/7/╗/g
s/L/╚/g
s/J/╝/g
