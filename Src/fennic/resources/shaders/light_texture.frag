// Light image: front faces look the eye-space normal up in the light image,
// which acts as a lit sphere; region and error colours keep the image's
// luminance; coloured vertices tint it.

uniform sampler2D lightImage;
uniform int color_mode;
uniform vec4 roiColor;
uniform vec4 errColor;
uniform float fROIColorT;
uniform float fErrColorT;

varying vec2 texCoord;
varying vec3 objectNormal;
varying vec4 vertexColor;

void main()
{
    vec3 n;
    vec4 diffuse;
    bool front;
    twoSidedStart(n, diffuse, front);
    vec4 color;
    if (front) {
        vec4 texel = texture2D(lightImage, vec2(n.x / 2.0 + 0.5, n.y / 2.0 + 0.5));
        int mode = isMarked(texCoord) ? 1 : color_mode;
        float luminance = dot(texel.rgb, vec3(0.2126, 0.7152, 0.0722));
        color = texel;
        if (mode == 1 || mode == 2) {
            color.rgb = luminance * roiColor.rgb;
        } else if (mode == 3) {
            color.rgb = luminance * errColor.rgb;
        } else if (vertexColor.r + vertexColor.g + vertexColor.b < 2.99) {
            color.rgb = dot(texel.rgb, vec3(0.299, 0.587, 0.114)) * vertexColor.rgb;
        }
    } else {
        color = standardLight(dist0, n, normalize(lightDir0), normalize(halfVector0), diffuse, ambient0,
                              ambientGlobal, 0.0);
    }
    if (draw_symmetry_plane == 1) {
        color = symmetryBand(color, worldPos, symm_plane_origin, symm_plane_rotate);
    }
    gl_FragColor = cutPlaneColor(cut_plane_mode, cut_plane_eqn, worldPos, color);
}
