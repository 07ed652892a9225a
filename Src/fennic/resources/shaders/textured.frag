// Textured: front faces take their diffuse colour from the texture where they
// have texture coordinates, then are lit like phong.

uniform int enable_texture;
uniform sampler2D texImage;

varying vec2 texCoord;

void main()
{
    vec3 n;
    vec4 diffuse;
    bool front;
    twoSidedStart(n, diffuse, front);
    if (front && enable_texture == 1 && hasTexCoords(texCoord)) {
        diffuse = texture2D(texImage, texCoord) * gl_LightSource[0].diffuse;
    }
    vec4 color = lightWithSpecularOnFront(n, diffuse, front);
    if (draw_symmetry_plane == 1) {
        color = symmetryBand(color, worldPos, symm_plane_origin, symm_plane_rotate);
    }
    gl_FragColor = cutPlaneColor(cut_plane_mode, cut_plane_eqn, worldPos, color);
}
