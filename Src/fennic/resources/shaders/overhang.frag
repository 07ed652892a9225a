// Overhang: surfaces facing down more steeply than the threshold angle are
// tinted red, the more the steeper (less inside an edit region).

uniform float overhang_angle_thresh;
uniform vec3 world_up;

varying vec2 texCoord;
varying vec3 objectNormal;

void main()
{
    vec3 n;
    vec4 diffuse;
    bool front;
    twoSidedStart(n, diffuse, front);
    vec4 color = lightWithSpecularOnFront(n, diffuse, front);
    vec3 w = normalize(objectNormal);
    float down = clamp(-dot(w, world_up), 0.0, 1.0);
    if (down > overhang_angle_thresh) {
        float t = sqrt((down - overhang_angle_thresh) / (1.0 - overhang_angle_thresh));
        t = 0.2 + 0.8 * t;
        if (isMarked(texCoord)) {
            t *= 0.8;
        }
        color = (1.0 - t) * color + t * vec4(1.0, 0.0, 0.0, 1.0);
    }
    if (draw_symmetry_plane == 1) {
        color = symmetryBand(color, worldPos, symm_plane_origin, symm_plane_rotate);
    }
    gl_FragColor = cutPlaneColor(cut_plane_mode, cut_plane_eqn, worldPos, color);
}
